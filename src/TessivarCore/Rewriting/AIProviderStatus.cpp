/*
 * Picks the sentence for a provider's status; a rate limit borrows the wording of AIProviderError,
 * so status and error read alike.
 */
#include "TessivarCore/Rewriting/AIProviderStatus.h"

#include "TessivarCore/Rewriting/AIProviderError.h"

namespace tessivar {

std::string AIProviderStatus::statusMessage() const
{
    switch (kind) {
    case Kind::notConfigured:
    case Kind::unavailable: return reason;
    case Kind::rateLimited: return AIProviderError::rateLimitMessage(retryAfter);
    case Kind::available: return "Ready";
    }
    return {};
}

} // namespace tessivar
