#include "TessivarUI/Personas/AppRuleRows.h"

#include "TessivarUI/Personas/ListText.h"

#include <algorithm>

namespace tessivar {

std::vector<AppRule> rulesInDisplayOrder(std::span<const AppRule> rules)
{
    std::vector<std::pair<std::string, AppRule>> keyed;
    keyed.reserve(rules.size());
    for (const AppRule& rule : rules)
        keyed.emplace_back(nameSortKey(rule.appName), rule);
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<AppRule> ordered;
    ordered.reserve(keyed.size());
    for (auto& [key, rule] : keyed)
        ordered.push_back(std::move(rule));
    return ordered;
}

RulePersonaLine rulePersonaLine(const AppRule& rule, std::span<const Persona> personas)
{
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
    if (!image.loadFromData(bytes, static_cast<int>(rule.appIcon->size())) || image.isNull())
        return std::nullopt;
    return image;
}

DetectedApp applicationOfRule(const AppRule& rule)
{
    return { rule.appBundleId, rule.appName, ruleIcon(rule) };
}

} // namespace tessivar
