/*
 * Builds the requests to OpenRouter, sends them on a background thread and turns the replies into
 * values or AIProviderError. The three calls share one path: endpoint() supplies the address or
 * throws, send() does the transfer, and any status but 200 becomes an error before the body is
 * decoded as a result. A bad endpoint setting does not stop construction; it is kept and reported
 * by each call instead. Since the calls are coroutines, their errors reach the caller when it
 * awaits them.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"

#include <algorithm>

#include <QString>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/ProxyEnvironment.h"
#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterChat.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterReplies.h"
#include "TessivarCore/Services/Background.h"

namespace tessivar {
namespace {

using Kind = AIProviderError::Kind;

constexpr std::string_view category = "OpenRouterNetwork";

const platform::Logger logger = coreLogger(category, "[OpenRouter] ");

std::string statusText(int status)
{
    return fmt::format("HTTP {}", status);
}

// Gives one spelling to names that look the same: "é" as a single code point and as "e" with a
// combining accent compare equal afterwards.
std::string normalisedName(const std::string& name)
{
    return QString::fromStdString(name).normalized(QString::NormalizationForm_C).toStdString();
}

// The answer of a chat completion with status 200: the first choice's text.
std::string firstChoiceText(const platform::DataResult& result)
{
    const auto response = OpenRouterChatResponse::decode(result.body);
    if (response.choices.empty()) {
        logger.error("No content in response");
        throw AIProviderError(Kind::invalidResponse);
    }
    // The token counts go only to the log, where a missing one shows as 0.
    if (response.usage)
        logger.info(fmt::format("Tokens used - prompt: {}, completion: {}", response.usage->promptTokens.value_or(0),
            response.usage->completionTokens.value_or(0)));
    const auto& choice = response.choices.front();
    // Tested before the text, so that a partial answer is not handed on as if it were whole.
    if (choice.finishReason == "length") {
        logger.error("Response cut off at the token limit");
        throw AIProviderError(Kind::invalidResponse);
    }
    // Trimming comes before the test for empty, so a reply of nothing but white space is refused
    // as well.
    std::string text = platform::trimmed(choice.message.content);
    if (text.empty()) {
        logger.error("No content in response");
        throw AIProviderError(Kind::invalidResponse);
    }
    return text;
}

// Any status of a chat completion but 200, as the error the caller gets.
AIProviderError chatFailure(const platform::DataResult& result)
{
    // Returns the error for the caller to throw. The tests for 429 and 401 have to stand before
    // the 4xx range, which would otherwise swallow them.
    const int status = result.response.statusCode;
    if (status == 429) {
        const auto header = result.response.header("Retry-After");
        // "30" gives 30 seconds. The header's other standard form, a date, is no number and leaves
        // the delay empty; the log line then shows 0, but the error carries no delay.
        const auto retryAfter = header ? parseWholeNumber(*header) : std::nullopt;
        logger.error(fmt::format("Rate limited, retry after: {:f}", retryAfter.value_or(0)));
        return AIProviderError::rateLimited(retryAfter);
    }
    if (status == 401) {
        logger.error("Invalid API key");
        return AIProviderError(Kind::invalidAPIKey);
    }
    if (status >= 400 && status <= 499) {
        // The service's own words are preferred; without them the caller gets the bare status,
        // such as "HTTP 404".
        if (auto message = OpenRouterErrorResponse::messageIn(result.body)) {
            logger.error("Client error: " + *message);
            return AIProviderError(Kind::networkError, *message);
        }
        logger.error("Client error: " + statusText(status));
        return AIProviderError(Kind::networkError, statusText(status));
    }
    if (status >= 500 && status <= 599) {
        logger.error("Server error: " + statusText(status));
        return AIProviderError(Kind::providerUnavailable, "OpenRouter server error");
    }
    // Left over are the statuses outside 400 to 599, for instance a 204 or a redirect.
    logger.error("Unexpected status: " + statusText(status));
    return AIProviderError(Kind::networkError, statusText(status));
}

} // namespace

OpenRouterNetworkService::OpenRouterNetworkService()
    : OpenRouterNetworkService(Configuration {})
{
}

OpenRouterNetworkService::OpenRouterNetworkService(Configuration configuration)
    : m_configuration(configuration)
{
    // The reason is kept in m_endpointProblem because the exception ends here and endpoint() needs
    // the text later.
    try {
        m_endpoint = OpenRouterEndpoint::fromEnvironment();
    } catch (const AIProviderError& error) {
        m_endpointProblem = error.message();
        logger.error(error.what());
    }
    platform::URLSession::Configuration session;
    // The proxy choice depends on the endpoint, so this follows the block above. A loopback
    // address is reached directly, and without an endpoint no proxy is read.
    if (m_endpoint && !m_endpoint->isLoopback())
        session.proxy = platform::ProxyEnvironment::read(logger);
    m_session = std::make_shared<platform::URLSession>(std::move(session));
}

const OpenRouterEndpoint& OpenRouterNetworkService::endpoint() const
{
    if (!m_endpoint)
        throw AIProviderError(Kind::networkError, m_endpointProblem);
    return *m_endpoint;
}

// Common to the chat and the code exchange. It adds no credentials; chatCompletion puts its own
// header in afterwards.
platform::URLRequest OpenRouterNetworkService::post(std::string_view path, std::string body) const
{
    platform::URLRequest request;
    request.url = endpoint().apiURL(path);
    request.headers = { { "Content-Type", "application/json" } };
    request.timeout = m_configuration.requestTimeout;
    request.totalTimeout = m_configuration.resourceTimeout;
    request.body = std::move(body);
    // A redirect comes back as its 3xx status, which the callers treat as a failure, so the key or
    // login code in the request is not passed on to another address.
    request.followsRedirects = false;
    return request;
}

QCoro::Task<platform::DataResult> OpenRouterNetworkService::send(platform::URLRequest request)
{
    // Captures the session by its shared pointer and not this, so that the transfer can finish
    // even if the service is destroyed meanwhile. The request moves into the closure because the
    // transfer outlasts this statement.
    auto sending = runInBackground([session = m_session, request = std::move(request)](
                                       std::stop_token stop) { return session->data(request, stop); });
    auto result = co_await sending;
    co_return result;
}

QCoro::Task<std::vector<OpenRouterModel>> OpenRouterNetworkService::fetchModels()
{
    // The list is requested without an API key, so it can be shown before anyone has logged in.
    platform::URLRequest request;
    request.url = endpoint().apiURL("models");
    request.timeout = m_configuration.requestTimeout;
    request.totalTimeout = m_configuration.resourceTimeout;
    logger.info("Fetching models from " + request.url);
    auto sending = send(std::move(request));
    const platform::DataResult result = co_await sending;
    if (result.response.statusCode != 200) {
        logger.error("Failed to fetch models: " + statusText(result.response.statusCode));
        throw AIProviderError(Kind::networkError, statusText(result.response.statusCode));
    }
    auto models = decodeOpenRouterModelsResponse(result.body);
    // Sorting here is enough: the cache stores the list and reads it back in this order without
    // sorting again.
    sortModels(models);
    const auto free = std::count_if(models.begin(), models.end(), [](const auto& model) { return model.isFree(); });
    logger.info(fmt::format("Fetched {} models ({} free)", models.size(), free));
    co_return models;
}

QCoro::Task<std::string> OpenRouterNetworkService::chatCompletion(
    std::string apiKey, std::string model, std::string systemPrompt, std::string userMessage)
{
    // The model is copied, as the log line below still needs it, while the user's message is
    // moved. The fixed suffix follows the caller's own system prompt.
    OpenRouterChatRequest chat { model,
        { { "system", systemPrompt + std::string(systemPromptSuffix) }, { "user", std::move(userMessage) } }, maxTokens,
        temperature };
    auto request = post("chat/completions", chat.encoded());
    request.headers.insert(request.headers.begin(), { "Authorization", "Bearer " + apiKey });
    request.headers.emplace_back("HTTP-Referer", std::string(referer));
    request.headers.emplace_back("X-Title", std::string(title));
    logger.info("Sending chat completion request to model: " + model);
    auto sending = send(std::move(request));
    const platform::DataResult result = co_await sending;
    if (result.response.statusCode != 200)
        throw chatFailure(result);
    co_return firstChoiceText(result);
}

QCoro::Task<std::string> OpenRouterNetworkService::exchangeCodeForKey(std::string code, std::string codeVerifier)
{
    // The method has to match the one in the login page's address, where the challenge was sent as
    // S256.
    const nlohmann::json body {
        { "code", std::move(code) },
        { "code_verifier", std::move(codeVerifier) },
        { "code_challenge_method", "S256" },
    };
    auto request = post("auth/keys", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    logger.info("Exchanging OAuth code for API key");
    auto sending = send(std::move(request));
    const platform::DataResult result = co_await sending;
    if (result.response.statusCode != 200) {
        // Logs the status alone, since the service's message might quote the code. The message
        // does go into the error, and the login manager strips the secrets from it before logging
        // or showing it.
        logger.error("Failed to exchange code: " + statusText(result.response.statusCode));
        if (auto message = OpenRouterErrorResponse::messageIn(result.body))
            throw AIProviderError(Kind::networkError, *message);
        // A refusal without a readable message is reported as an invalid key.
        throw AIProviderError(Kind::invalidAPIKey);
    }
    auto key = OpenRouterKeyResponse::decode(result.body).key;
    logger.info("Successfully obtained API key");
    co_return key;
}

void OpenRouterNetworkService::sortModels(std::vector<OpenRouterModel>& models)
{
    // Pairs each model with its normalised name, so that the conversion runs once per model and
    // not at each comparison.
    std::vector<std::pair<std::string, OpenRouterModel>> keyed;
    keyed.reserve(models.size());
    // The name is read before the model moves: std::move is only a cast, and the move itself
    // happens inside emplace_back, after both arguments are ready.
    for (auto& model : models)
        keyed.emplace_back(normalisedName(model.name), std::move(model));
    // UTF-8 bytes compare in the order of their code points.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        // Free "Zeta", free "alpha" and paid "Beta" come out in that order: price group first,
        // then bytes, where capitals precede small letters.
        if (left.second.isFree() != right.second.isFree())
            return left.second.isFree();
        return left.first < right.first;
    });
    models.clear();
    for (auto& [name, model] : keyed)
        models.push_back(std::move(model));
}

} // namespace tessivar
