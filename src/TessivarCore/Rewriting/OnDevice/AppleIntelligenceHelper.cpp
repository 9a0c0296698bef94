/*
 * Answers whether the local model can serve and what it says to a prompt, building a
 * LocalLanguageModel from the environment anew for each call. The provider calls the helper, the
 * helper awaits the model, and each layer translates the status into its own terms on the way
 * back. No state is kept here between calls, so a changed environment variable takes effect at the
 * next one.
 */
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/OnDevice/LocalLanguageModel.h"

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("AppleIntelligence");

// Only a refused address and a failed exchange reach the log line; an absent server or model
// returns without logging. This mapping never gives deviceNotEligible.
AppleIntelligenceStatus statusOf(const LocalLanguageModel::Status& status)
{
    using Availability = LocalLanguageModel::Availability;
    switch (status.availability) {
    case Availability::available: return AppleIntelligenceStatus::available;
    case Availability::noServer: return AppleIntelligenceStatus::notEnabled;
    case Availability::noModel: return AppleIntelligenceStatus::modelNotReady;
    case Availability::refusedAddress:
    case Availability::failed: break;
    }
    logger.error("[AppleIntelligence] Model server unusable: " + status.reason);
    return AppleIntelligenceStatus::unavailable;
}

} // namespace

QCoro::Task<bool> AppleIntelligenceHelper::isAvailable()
{
    auto asking = getStatus();
    const auto status = co_await asking;
    co_return status == AppleIntelligenceStatus::available;
}

QCoro::Task<AppleIntelligenceStatus> AppleIntelligenceHelper::getStatus()
{
    // The model lives in this coroutine's frame, so it outlasts the task started on it.
    const auto model = LocalLanguageModel::fromEnvironment();
    auto asking = model.status();
    const auto status = co_await asking;
    co_return statusOf(status);
}

QCoro::Task<std::string> AppleIntelligenceHelper::rewriteText(std::string text, std::string instruction)
{
    const auto model = LocalLanguageModel::fromEnvironment();
    auto responding = model.respond(prompt(text, instruction));
    auto result = co_await responding;
    co_return result;
}

std::string AppleIntelligenceHelper::prompt(std::string_view text, std::string_view instruction)
{
    std::string result;
    result.reserve(instruction.size() + promptInstructions.size() + text.size());
    // The instruction leads and the text comes last, unescaped: "Fix typos" and "helo" give "Fix
    // typos", the fixed part, then "helo".
    result.append(instruction).append(promptInstructions).append(text);
    return result;
}

QCoro::Task<bool> AppleIntelligenceProvider::isAvailable()
{
    auto asking = AppleIntelligenceHelper::isAvailable();
    auto result = co_await asking;
    co_return result;
}

QCoro::Task<AIProviderStatus> AppleIntelligenceProvider::getStatus()
{
    auto asking = AppleIntelligenceHelper::getStatus();
    const auto status = co_await asking;
    switch (status) {
    case AppleIntelligenceStatus::available: co_return AIProviderStatus::available();
    case AppleIntelligenceStatus::deviceNotEligible:
        co_return AIProviderStatus::unavailable("This Mac doesn't support Apple Intelligence");
    case AppleIntelligenceStatus::notEnabled:
        co_return AIProviderStatus::notConfigured("Enable Apple Intelligence in System Settings");
    case AppleIntelligenceStatus::modelNotReady:
        co_return AIProviderStatus::unavailable("Apple Intelligence model is downloading");
    case AppleIntelligenceStatus::unavailable: break;
    }
    co_return AIProviderStatus::unavailable("Apple Intelligence is unavailable");
}

QCoro::Task<std::string> AppleIntelligenceProvider::rewriteText(
    std::string text, std::string instruction, std::optional<std::string>)
{
    // Both coroutines take their strings by value, so each frame owns what it needs while it
    // waits; a view could dangle once the caller has moved on.
    auto rewriting = AppleIntelligenceHelper::rewriteText(std::move(text), std::move(instruction));
    auto result = co_await rewriting;
    co_return result;
}

} // namespace tessivar
