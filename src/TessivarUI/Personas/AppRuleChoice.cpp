/*
 * Turns the stored rules into the picker's first selection, and the picker's final selection back
 * into a rule; neither function changes the stored rules.
 */
#include "TessivarUI/Personas/AppRuleChoice.h"

#include "TessivarCore/State/Uuid.h"
#include "TessivarUI/Personas/AppRuleRows.h"

#include <algorithm>

namespace tessivar {

std::string initialPersonaChoice(
    const DetectedApp& application, std::span<const AppRule> rules, const std::optional<std::string>& defaultPersonaId)
{
    // The search stops at the first match, so later rules for the same bundle identifier have no
    // say.
    const auto rule = std::find_if(
        rules.begin(), rules.end(), [&](const AppRule& each) { return each.appBundleId == application.bundleId; });
    if (rule != rules.end())
        return rule->personaId;
    return defaultPersonaId.value_or(std::string(noPersonaId));
}

AppRule ruleForChoice(
    const DetectedApp& application, std::string personaId, const std::optional<std::vector<std::uint8_t>>& iconPng)
{
    AppRule rule { Uuid::random().toString(), application.bundleId, application.name, std::nullopt,
        std::move(personaId) };
    // The string serves as a byte container here: built from a range, it keeps zero bytes inside
    // the PNG.
    if (iconPng)
        rule.appIcon = std::string(iconPng->begin(), iconPng->end());
    return rule;
}

} // namespace tessivar
