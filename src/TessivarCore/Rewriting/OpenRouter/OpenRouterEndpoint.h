// Where the OpenRouter service is: https://openrouter.ai, or the origin that
// TESSIVAR_OPENROUTER_URL names instead, which must be https, or plain http
// on this machine only. Its API lies under "/api/v1", its login page at "/auth".
#pragma once

#include <string>
#include <string_view>

namespace tessivar {

class OpenRouterEndpoint {
public:
    static constexpr std::string_view defaultOrigin = "https://openrouter.ai";
    static constexpr const char* environmentVariable = "TESSIVAR_OPENROUTER_URL";

    // Throws AIProviderError(networkError) when the variable names an address
    // that may not be used.
    static OpenRouterEndpoint fromEnvironment();
    // The same for a given origin.
    static OpenRouterEndpoint fromOrigin(std::string_view origin);

    const std::string& origin() const { return m_origin; }
    // The API address of path, e.g. "chat/completions".
    std::string apiURL(std::string_view path) const;
    std::string authorizationPage() const;
    bool isLoopback() const { return m_isLoopback; }

private:
    OpenRouterEndpoint(std::string origin, bool isLoopback);

    std::string m_origin;
    bool m_isLoopback;
};

} // namespace tessivar
