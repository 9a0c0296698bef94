// The two rewrite providers by the identifiers that the settings store in
// selectedAIProviderId and that each provider reports as its own.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessivar {

enum class AIProviderIdentifier { appleIntelligence, openRouter };

inline constexpr std::array<AIProviderIdentifier, 2> allAIProviderIdentifiers {
    AIProviderIdentifier::appleIntelligence,
    AIProviderIdentifier::openRouter,
};

constexpr std::string_view rawValue(AIProviderIdentifier identifier)
{
    return identifier == AIProviderIdentifier::openRouter ? "openrouter" : "apple-intelligence";
}

constexpr std::string_view displayName(AIProviderIdentifier identifier)
{
    return identifier == AIProviderIdentifier::openRouter ? "OpenRouter" : "Apple Intelligence";
}

// Exactly the two raw values, compared case-sensitively.
constexpr std::optional<AIProviderIdentifier> aiProviderIdentifier(std::string_view raw)
{
    for (const auto identifier : allAIProviderIdentifiers) {
        if (rawValue(identifier) == raw)
            return identifier;
    }
    return std::nullopt;
}

} // namespace tessivar
