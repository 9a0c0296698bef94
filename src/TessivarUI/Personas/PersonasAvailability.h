// Whether personas can be used now, and which of the enable section's lines
// says so, decided without a widget from the provider setting, the OpenRouter
// connection and the on-device model's state. An absent provider is the
// on-device one. This desktop always counts as new enough for the on-device
// model, so only whether its server answers with a model matters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

inline constexpr std::string_view onDeviceProviderId = "apple-intelligence";
inline constexpr std::string_view openRouterProviderId = "openrouter";

// The provider as the views treat it: absent is the on-device one.
std::string effectiveProviderId(const std::optional<std::string>& storedProviderId);
bool isOpenRouterChosen(const std::optional<std::string>& storedProviderId);

struct PersonasAvailabilityInputs {
    std::optional<std::string> providerId;
    bool openRouterConnected = false;
    bool onDeviceModelReady = false;
};

bool isPersonasAvailable(const PersonasAvailabilityInputs& inputs);

// What the enable section shows under its switch.
enum class EnablePersonasHint { description, connectOpenRouter, onDeviceModelMissing };

EnablePersonasHint enablePersonasHint(const PersonasAvailabilityInputs& inputs);

} // namespace tessivar
