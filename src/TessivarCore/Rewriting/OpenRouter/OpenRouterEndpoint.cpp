/*
 * Builds the service's addresses from one checked origin. The constructor is private and both
 * factories end in fromOrigin(), so an endpoint made through them has passed its check.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"

#include <cstdlib>

#include "Platform/Base/URLRequest.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/OpenRouter/LoopbackAddress.h"

namespace tessivar {

OpenRouterEndpoint::OpenRouterEndpoint(std::string origin, bool isLoopback)
    : m_origin(std::move(origin))
    , m_isLoopback(isLoopback)
{
}

OpenRouterEndpoint OpenRouterEndpoint::fromEnvironment()
{
    const char* value = std::getenv(environmentVariable);
    return fromOrigin(value && *value ? std::string_view(value) : defaultOrigin);
}

OpenRouterEndpoint OpenRouterEndpoint::fromOrigin(std::string_view origin)
{
    while (origin.ends_with('/'))
        origin.remove_suffix(1);
    const auto parts = platform::parseURL(origin);
    const bool loopback = parts && isLoopbackHost(parts->host);
    const bool usable
        = parts && !parts->userInfo && (parts->scheme == "https" || (parts->scheme == "http" && loopback));
    if (!usable)
        throw AIProviderError(AIProviderError::Kind::networkError,
            std::string(environmentVariable) + " must be an https address, or an http one on this machine");
    return OpenRouterEndpoint(std::string(origin), loopback);
}

std::string OpenRouterEndpoint::apiURL(std::string_view path) const
{
    return m_origin + "/api/v1/" + std::string(path);
}

std::string OpenRouterEndpoint::authorizationPage() const
{
    return m_origin + "/auth";
}

} // namespace tessivar
