/*
 * Derives what a row or the picker needs from a stored rule, without changing it;
 * applicationOfRule reuses ruleIcon, so both show the same picture.
 */
#include "TessivarUI/Personas/AppRuleRows.h"

#include "TessivarUI/Personas/ListText.h"

#include <algorithm>

namespace tessivar {

std::vector<AppRule> rulesInDisplayOrder(std::span<const AppRule> rules)
{
    // Sorting works on a copy, since the span only views the caller's rules.
    return sortedByName(
        std::vector<AppRule>(rules.begin(), rules.end()), [](const AppRule& rule) { return rule.appName; });
}

RulePersonaLine rulePersonaLine(const AppRule& rule, std::span<const Persona> personas)
{
    // Personas are searched before the identifier is compared with "none", so a persona that had
    // that identifier would win.
    const auto found = std::find_if(
        personas.begin(), personas.end(), [&](const Persona& persona) { return persona.id == rule.personaId; });
    if (found != personas.end())
        return { RulePersonaLine::Kind::persona, found->emoji, found->name };
    if (rule.personaId == noPersonaId)
        return { RulePersonaLine::Kind::noPersona, std::nullopt, {} };
    return { RulePersonaLine::Kind::unknownPersona, std::nullopt, {} };
}

std::optional<QImage> ruleIcon(const AppRule& rule)
{
    if (!rule.appIcon || rule.appIcon->empty())
        return std::nullopt;
    QImage image;
    const auto* bytes = reinterpret_cast<const uchar*>(rule.appIcon->data());
    // Bytes that are present but do not decode give the same answer as no bytes.
    if (!image.loadFromData(bytes, static_cast<int>(rule.appIcon->size())) || image.isNull())
        return std::nullopt;
    return image;
}

DetectedApp applicationOfRule(const AppRule& rule)
{
    return { rule.appBundleId, rule.appName, ruleIcon(rule) };
}

} // namespace tessivar
