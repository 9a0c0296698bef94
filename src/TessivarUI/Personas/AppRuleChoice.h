// The app rule picker's choice, decided without a widget: where it starts
// for an application, and the rule that saving it stores.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/State/AppRule.h"

namespace tessivar {

// The persona of the application's first rule, whatever it names; else the
// default persona; else "none".
std::string initialPersonaChoice(
    const DetectedApp& application, std::span<const AppRule> rules, const std::optional<std::string>& defaultPersonaId);

// A rule with a new random identifier for the application and the choice,
// carrying the icon's PNG bytes when there are any.
AppRule ruleForChoice(
    const DetectedApp& application, std::string personaId, const std::optional<std::vector<std::uint8_t>>& iconPng);

} // namespace tessivar
