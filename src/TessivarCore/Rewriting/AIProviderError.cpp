/*
 * Builds the user's sentence for a provider failure once, at construction, and hands it to the
 * base class together with the kind and the bare message. Both the public constructor and the
 * rateLimited factory end in the private constructor, which alone calls describe. The wait is kept
 * as a number too, so callers can read it without parsing the sentence.
 */
#include "TessivarCore/Rewriting/AIProviderError.h"

#include <cmath>

#include <fmt/format.h>

namespace tessivar {
namespace {

std::string describe(AIProviderError::Kind kind, const std::string& message, std::optional<double> retryAfter)
{
    using Kind = AIProviderError::Kind;
    // Only the first, third and fourth kinds use the message; for the others it does not reach the
    // sentence.
    switch (kind) {
    case Kind::networkError: return "Network error: " + message;
    case Kind::rateLimited: return AIProviderError::rateLimitMessage(retryAfter);
    case Kind::modelNotFound: return "Model '" + message + "' not found.";
    case Kind::providerUnavailable: return "Provider unavailable: " + message;
    case Kind::notConfigured: return "AI provider not configured. Please add your API key.";
    case Kind::invalidAPIKey: return "Invalid API key. Please reconnect your account.";
    case Kind::invalidResponse: return "Invalid response from AI provider.";
    case Kind::timeout: return "Request timed out. Please try again.";
    }
    return {};
}

} // namespace

// Passes no wait, so a rateLimited error made this way reads "Please try again later."; the
// factory is the way to give one.
AIProviderError::AIProviderError(Kind kind, std::string message)
    : AIProviderError(kind, std::move(message), std::nullopt)
{
}

AIProviderError::AIProviderError(Kind kind, std::string message, std::optional<double> retryAfter)
    : KindedError(kind, describe(kind, message, retryAfter), message)
    , m_retryAfter(retryAfter)
{
}

AIProviderError AIProviderError::rateLimited(std::optional<double> retryAfterSeconds)
{
    return AIProviderError(Kind::rateLimited, {}, retryAfterSeconds);
}

std::string AIProviderError::rateLimitMessage(std::optional<double> retryAfterSeconds)
{
    // Whole seconds, truncated toward zero; a wait that is not finite or does
    // not fit a 64-bit count is no wait the user can act on.
    constexpr double largestWholeSeconds = 9.2e18;
    // The empty case is tested first because the other two dereference the value. A wait of 12.9
    // passes and shows as 12 seconds.
    if (!retryAfterSeconds || !std::isfinite(*retryAfterSeconds)
        || std::fabs(*retryAfterSeconds) >= largestWholeSeconds)
        return "Rate limited. Please try again later.";
    return fmt::format("Rate limited. Try again in {} seconds.", static_cast<std::int64_t>(*retryAfterSeconds));
}

} // namespace tessivar
