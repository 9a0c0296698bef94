// The program's one client of the OpenRouter HTTP API: the model catalogue,
// one chat completion that rewrites a transcript, and the exchange of a login
// code for an API key. It turns the service's answers into AIProviderError
// cases and keeps no state beyond its configuration.
//
// Calls are awaited on the main thread; the exchange itself runs on a thread
// of its own, so the event loop never waits for the network. Neither the API
// key nor the login code is ever logged.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "Platform/Base/URLSession.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

class OpenRouterNetworkService {
public:
    struct Configuration {
        // How long a request may wait for data, and how long one exchange may take.
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
        std::chrono::milliseconds resourceTimeout = std::chrono::seconds(120);
    };

    static constexpr std::int64_t maxTokens = 4096;
    static constexpr double temperature = 0.3;
    static constexpr std::string_view systemPromptSuffix
        = "\n\nOutput ONLY the processed text itself, do not acknowledge the request, add quotation marks or anything "
          "else. Do not change the language or explain what you're doing.";
    static constexpr std::string_view referer = "https://tessivar.app";
    static constexpr std::string_view title = "Tessivar macOS Dictation App";

    // The service of OpenRouterEndpoint::fromEnvironment(), through the
    // environment's proxy unless it is on this machine.
    OpenRouterNetworkService();
    explicit OpenRouterNetworkService(Configuration configuration);

    // The catalogue, free models first, then by name in code-point order.
    QCoro::Task<std::vector<OpenRouterModel>> fetchModels();
    // The first choice's text, trimmed. An empty text or one cut off at the
    // token limit is an invalidResponse.
    QCoro::Task<std::string> chatCompletion(
        std::string apiKey, std::string model, std::string systemPrompt, std::string userMessage);
    // The API key, exactly as the service sent it.
    QCoro::Task<std::string> exchangeCodeForKey(std::string code, std::string codeVerifier);

    // Free before paid, then by name (NFC, code points); stable.
    static void sortModels(std::vector<OpenRouterModel>& models);

private:
    const OpenRouterEndpoint& endpoint() const;
    platform::URLRequest post(std::string_view path, std::string body) const;
    QCoro::Task<platform::DataResult> send(platform::URLRequest request);

    Configuration m_configuration;
    std::optional<OpenRouterEndpoint> m_endpoint;
    std::string m_endpointProblem; // why there is no endpoint
    std::shared_ptr<platform::URLSession> m_session;
};

} // namespace tessivar
