#include "TessivarCore/Rewriting/PersonasEngine.h"

#include <array>
#include <utility>

#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/AIProviderProtocol.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OnDevice/AppleIntelligenceHelper.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "PersonasEngine";
constexpr std::string_view fallbackTitle = "Persona not applied";
constexpr std::string_view fallbackIdentifier = "persona-fallback";
constexpr std::string_view openRouterProviderId = "openrouter";
constexpr std::string_view modelMissingTitle = "Persona model unavailable";
constexpr std::string_view modelMissingIdentifier = "persona-model-missing";

const platform::Logger logger = coreLogger(category, "[PersonasEngine] ");

// "<lead><description>. Used raw transcription.", without doubling the
// description's own full stop.
std::string usedRawTranscription(std::string_view lead, std::string description)
{
    if (description.ends_with('.'))
        description.pop_back();
    return std::string(lead) + description + ". Used raw transcription.";
}

// A rewrite that came back empty would replace the dictation with nothing.
void refuseEmpty(const std::string& cleaned)
{
    if (cleaned.empty())
        throw AIProviderError(AIProviderError::Kind::invalidResponse);
}

QCoro::Task<bool> isAvailable(std::shared_ptr<AIProviderProtocol> provider)
{
    if (!provider)
        co_return false;
    auto checking = provider->isAvailable();
    auto result = co_await checking;
    co_return result;
}

QCoro::Task<AIProviderStatus> statusOf(std::shared_ptr<AIProviderProtocol> provider)
{
    if (!provider)
        co_return AIProviderStatus::notConfigured("No provider");
    auto checking = provider->getStatus();
    auto result = co_await checking;
    co_return result;
}

} // namespace

PersonasEngine::Dependencies PersonasEngine::Dependencies::real()
{
    Dependencies dependencies;
    dependencies.notifications = &NotificationManager::shared();
    dependencies.sounds = &SoundManager::shared();
    dependencies.openRouter = std::make_shared<OpenRouterProvider>(KeychainService::shared(),
        OpenRouterModelCache::shared(), std::make_shared<OpenRouterNetworkService>(), [](std::string message) {
            NotificationManager::shared().sendNotification(
                std::string(modelMissingTitle), std::move(message), std::string(modelMissingIdentifier));
        });
    dependencies.onDevice = std::make_shared<AppleIntelligenceProvider>();
    return dependencies;
}

PersonasEngine::PersonasEngine(AppState& appState, Dependencies dependencies)
    : m_appState(appState)
    , m_dependencies(std::move(dependencies))
{
    logger.info("Initialized (multi-provider backend)");
}

PersonasEngine::~PersonasEngine()
{
    *m_alive = false;
}

QCoro::Task<std::string> PersonasEngine::processTranscription(std::string text, std::optional<Persona> persona)
{
    logger.info("Starting persona processing");
    if (text.empty()) {
        logger.error("Empty input text, returning as-is");
        co_return text;
    }
    std::string instruction = persona ? persona->instruction : std::string();
    if (instruction.empty()) {
        logger.error("No instruction selected");
        co_return text;
    }
    const Settings settings { m_appState.selectedAIProviderId.get(), m_appState.selectedOpenRouterModelId.get(),
        m_appState.soundFeedbackEnabled.get() };
    isProcessing = true;
    lastError = std::nullopt;

    const auto alive = m_alive;
    const bool throughOpenRouter = settings.providerId == openRouterProviderId;
    auto rewriting = throughOpenRouter
        ? processWithOpenRouter(std::move(text), std::move(instruction), settings)
        : processWithAppleIntelligence(std::move(text), std::move(instruction), settings);
    std::string result = co_await rewriting;
    if (*alive)
        isProcessing = false;
    co_return result;
}

QCoro::Task<std::string> PersonasEngine::processWithAppleIntelligence(
    std::string text, std::string instruction, Settings settings)
{
    const auto alive = m_alive;
    auto provider = m_dependencies.onDevice;
    auto checking = isAvailable(provider);
    const bool available = co_await checking;
    if (!*alive)
        co_return text;
    if (!available) {
        logger.error("Apple Intelligence not available");
        fallBack(PersonasError(PersonasError::Kind::appleIntelligenceUnavailable), settings.soundFeedback,
            "Apple Intelligence is not available on this system.");
        co_return text;
    }
    std::optional<std::string> failure;
    try {
        auto rewriting = provider->rewriteText(text, instruction, std::nullopt);
        const std::string answer = co_await rewriting;
        std::string cleaned = cleanPersonaResponse(answer);
        refuseEmpty(cleaned);
        logger.info("Apple Intelligence processing successful");
        co_return cleaned;
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    logger.error("Apple Intelligence failed: " + *failure);
    if (*alive)
        fallBack(PersonasError(PersonasError::Kind::inferenceFailed, *failure), settings.soundFeedback,
            usedRawTranscription("Persona processing failed: ", *failure));
    co_return text;
}

QCoro::Task<std::string> PersonasEngine::processWithOpenRouter(
    std::string text, std::string instruction, Settings settings)
{
    const auto alive = m_alive;
    auto provider = m_dependencies.openRouter;
    auto checking = statusOf(provider);
    const AIProviderStatus status = co_await checking;
    if (!*alive)
        co_return text;
    if (!status.isAvailable()) {
        logger.error("OpenRouter not configured");
        // A key behind a locked keyring is no reason to connect again.
        const std::string body = status.kind == AIProviderStatus::Kind::notConfigured
            ? std::string("OpenRouter not connected. Please connect in Settings.")
            : status.statusMessage();
        fallBack(PersonasError(PersonasError::Kind::inferenceFailed, body), settings.soundFeedback, body);
        co_return text;
    }
    std::optional<std::string> providerFailure;
    std::optional<std::string> otherFailure;
    try {
        auto rewriting = provider->rewriteText(text, instruction, settings.modelId);
        const std::string answer = co_await rewriting;
        std::string cleaned = cleanPersonaResponse(answer);
        refuseEmpty(cleaned);
        logger.info("OpenRouter processing successful");
        co_return cleaned;
    } catch (const AIProviderError& error) {
        providerFailure = error.errorDescription();
    } catch (...) {
        otherFailure = describeFailure(std::current_exception());
    }
    const std::string description = providerFailure ? *providerFailure : *otherFailure;
    logger.error("OpenRouter failed: " + description);
    if (*alive)
        fallBack(PersonasError(PersonasError::Kind::inferenceFailed, description), settings.soundFeedback,
            providerFailure ? description : usedRawTranscription("OpenRouter processing failed: ", description));
    co_return text;
}

void PersonasEngine::fallBack(PersonasError error, bool soundFeedback, std::string body)
{
    lastError = std::move(error);
    if (soundFeedback && m_dependencies.sounds)
        m_dependencies.sounds->playError();
    if (m_dependencies.notifications)
        m_dependencies.notifications->sendNotification(
            std::string(fallbackTitle), std::move(body), std::string(fallbackIdentifier));
}

std::string PersonasEngine::cleanPersonaResponse(std::string_view response)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> wrappingMarks { {
        { "\"", "\"" },
        { "\u201C", "\u201D" },
        { "'", "'" },
        { "\u2018", "\u2019" },
    } };
    std::string text = platform::trimmed(response);
    for (const auto& [opening, closing] : wrappingMarks) {
        if (!text.starts_with(opening) || !text.ends_with(closing))
            continue;
        const size_t characters = platform::characterCount(text);
        if (characters < 2)
            return {};
        const std::string withoutLast = platform::characterPrefix(text, characters - 1);
        const size_t firstLength = platform::characterPrefix(text, 1).size();
        return platform::trimmed(std::string_view(withoutLast).substr(firstLength));
    }
    return text;
}

} // namespace tessivar
