// The one error of the rewrite providers and of the OpenRouter client: what
// went wrong, with the sentence that the personas engine shows the user when
// it falls back to the raw transcript.
#pragma once

#include <optional>
#include <string>

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class AIProviderErrorKind {
    networkError, // the message says what
    rateLimited, // with the service's wait, when it gave one
    modelNotFound, // the message is the model's identifier
    providerUnavailable, // the message says why
    notConfigured,
    invalidAPIKey,
    invalidResponse,
    timeout,
};

class AIProviderError : public platform::KindedError<AIProviderErrorKind> {
public:
    explicit AIProviderError(Kind kind, std::string message = {});
    static AIProviderError rateLimited(std::optional<double> retryAfterSeconds);

    const std::optional<double>& retryAfter() const { return m_retryAfter; }
    std::string errorDescription() const { return what(); }

    // "Rate limited. Try again in N seconds." with N the whole seconds of the
    // wait, or "Rate limited. Please try again later." without a usable one.
    static std::string rateLimitMessage(std::optional<double> retryAfterSeconds);

private:
    AIProviderError(Kind kind, std::string message, std::optional<double> retryAfter);

    std::optional<double> m_retryAfter;
};

} // namespace tessivar
