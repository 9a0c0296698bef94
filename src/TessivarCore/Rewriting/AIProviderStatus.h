// What a rewrite provider says of itself: not set up, unavailable for a
// reason, rate limited, or ready, with the sentence the settings show.
#pragma once

#include <optional>
#include <string>

namespace tessivar {

struct AIProviderStatus {
    enum class Kind { notConfigured, unavailable, rateLimited, available };

    Kind kind = Kind::available;
    std::string reason; // notConfigured and unavailable
    std::optional<double> retryAfter; // rateLimited, in seconds

    static AIProviderStatus notConfigured(std::string reason) { return { Kind::notConfigured, std::move(reason), {} }; }
    static AIProviderStatus unavailable(std::string reason) { return { Kind::unavailable, std::move(reason), {} }; }
    static AIProviderStatus rateLimited(std::optional<double> seconds) { return { Kind::rateLimited, {}, seconds }; }
    static AIProviderStatus available() { return {}; }

    bool isAvailable() const { return kind == Kind::available; }
    std::string statusMessage() const;

    bool operator==(const AIProviderStatus&) const = default;
};

} // namespace tessivar
