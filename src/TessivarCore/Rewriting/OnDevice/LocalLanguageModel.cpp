/*
 * Finds out whether a model server on this machine can answer, and sends it one prompt. respond()
 * first awaits status(), which checks the address, fetches the model list and picks the model;
 * only then does it post the chat request to the same base address with that model. Both requests
 * go through runInBackground and hold the session by shared pointer. A failed listing becomes a
 * Status value in status(), while respond() reports its failures as exceptions.
 */
#include "TessivarCore/Rewriting/OnDevice/LocalLanguageModel.h"

#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/URLError.h"
#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/OpenRouter/LoopbackAddress.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterChat.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterReplies.h"
#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"
#include "TessivarCore/Services/Background.h"

namespace tessivar {
namespace {

using Availability = LocalLanguageModel::Availability;
using Kind = AIProviderError::Kind;

// A variable set to nothing counts as unset, so an empty model variable means the first listed
// model, not a model without a name.
std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

// A body of {"data":[{"id":"a"},{"id":"b"}]} gives "a", "b". The server's order is kept, because
// statusFromListing takes the first one when no model is named.
std::vector<std::string> listedModels(std::string_view body)
{
    const auto document = wire::parse(body);
    std::vector<std::string> ids;
    for (const auto& entry : wire::requiredArray(wire::object(document, "list"), "data"))
        ids.push_back(wire::requiredText(wire::object(entry, "data"), "id"));
    return ids;
}

// A timeout is not absence: status() reports it, like the other transport errors, as failed.
bool serverIsAbsent(const platform::URLError& error)
{
    using URLKind = platform::URLError::Kind;
    return error.kind() == URLKind::cannotConnectToHost || error.kind() == URLKind::cannotFindHost;
}

LocalLanguageModel::Status statusFromListing(
    const platform::DataResult& result, const std::optional<std::string>& named)
{
    if (result.response.statusCode != 200)
        return { Availability::failed, std::nullopt,
            fmt::format("the model list answered HTTP {}", result.response.statusCode) };
    const auto ids = listedModels(result.body);
    // The name must equal a listed id exactly: with "qwen" named and only "qwen:7b" listed the
    // result is noModel, with no fallback to the first model.
    if (named) {
        if (std::find(ids.begin(), ids.end(), *named) == ids.end())
            return { Availability::noModel, std::nullopt, "the server does not have the model " + *named };
        return { Availability::available, named, {} };
    }
    if (ids.empty())
        return { Availability::noModel, std::nullopt, "the server has no model" };
    return { Availability::available, ids.front(), {} };
}

} // namespace

LocalLanguageModel LocalLanguageModel::fromEnvironment()
{
    return LocalLanguageModel(
        environmentValue(urlVariable).value_or(std::string(defaultBaseURL)), environmentValue(modelVariable));
}

LocalLanguageModel::LocalLanguageModel(std::string baseURL, std::optional<std::string> model)
    : m_baseURL(std::move(baseURL))
    , m_model(std::move(model))
    // No proxy: the session connects directly, whatever the environment says.
    , m_session(std::make_shared<platform::URLSession>())
{
    while (m_baseURL.ends_with('/'))
        m_baseURL.pop_back();
}

QCoro::Task<LocalLanguageModel::Status> LocalLanguageModel::status() const
{
    if (!isLoopbackURL(m_baseURL))
        co_return Status { Availability::refusedAddress, std::nullopt,
            m_baseURL + " is not on this machine; only loopback addresses are used" };
    platform::URLRequest request;
    request.url = m_baseURL + "/models";
    // A redirect could lead away from the address just checked, so it is not followed; a 3xx
    // answer ends as failed in statusFromListing.
    request.followsRedirects = false;
    request.timeout = listingTimeout;
    request.totalTimeout = listingTimeout;
    // Copied before the wait, because the object may be gone when the list arrives; nothing after
    // the co_await reads a member.
    const auto named = m_model;
    std::optional<Status> status;
    try {
        auto listing = runInBackground([session = m_session, request = std::move(request)](
                                           std::stop_token stop) { return session->data(request, stop); });
        const auto result = co_await listing;
        status = statusFromListing(result, named);
    } catch (const platform::URLError& error) {
        status = Status { serverIsAbsent(error) ? Availability::noServer : Availability::failed, std::nullopt,
            error.what() };
    } catch (const std::exception& error) {
        status = Status { Availability::failed, std::nullopt, error.what() };
    }
    co_return *status;
}

QCoro::Task<std::string> LocalLanguageModel::respond(std::string prompt) const
{
    // The object may be gone once the first answer is in.
    const auto session = m_session;
    const auto baseURL = m_baseURL;
    // This call also enforces the loopback rule for the chat request, whose URL is built below
    // from the same base address without a check of its own.
    auto checking = status();
    const Status current = co_await checking;
    // Past this test current.model is set, since statusFromListing fills it in whenever it returns
    // available.
    if (current.availability != Availability::available)
        throw AIProviderError(Kind::providerUnavailable, current.reason);
    // No sampling settings and no token limit: the model's own defaults.
    OpenRouterChatRequest chat { *current.model, { { "user", std::move(prompt) } }, std::nullopt, std::nullopt };
    platform::URLRequest request;
    request.url = baseURL + "/chat/completions";
    request.headers = { { "Content-Type", "application/json" } };
    request.timeout = answerTimeout;
    request.body = chat.encoded();
    request.followsRedirects = false;
    auto sending = runInBackground(
        [session, request = std::move(request)](std::stop_token stop) { return session->data(request, stop); });
    const auto result = co_await sending;
    if (result.response.statusCode != 200) {
        // The server's own error text is preferred; the status code stands in when the body holds
        // none.
        const auto message = OpenRouterErrorResponse::messageIn(result.body);
        throw AIProviderError(Kind::providerUnavailable,
            message.value_or(fmt::format("the model server answered HTTP {}", result.response.statusCode)));
    }
    const auto response = OpenRouterChatResponse::decode(result.body);
    if (response.choices.empty() || response.choices.front().finishReason == "length"
        || platform::trimmed(response.choices.front().message.content).empty())
        throw AIProviderError(Kind::invalidResponse);
    // Trimming served only the test for emptiness: " Hi" goes back as " Hi".
    co_return response.choices.front().message.content;
}

} // namespace tessivar
