// What the app-specific personas section shows of the stored rules, decided
// without a widget: their order on screen, the persona line under each
// application's name, and the application that a rule's edit button hands
// to the rule picker.
#pragma once

#include <QImage>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/State/AppRule.h"
#include "TessivarCore/State/Persona.h"

namespace tessivar {

// Said in the section while the stored rules could not be read.
inline constexpr std::string_view unreadableAppRulesMessage
    = "Your saved app rules could not be read. They are kept unchanged in the settings file, and rules you add "
      "now are saved beside them.";

// The persona identifier of a rule that leaves its application's dictations as they are.
inline constexpr std::string_view noPersonaId = "none";

// By application name in code-point order, equal names in stored order; the
// stored list is left as it is.
std::vector<AppRule> rulesInDisplayOrder(std::span<const AppRule> rules);

struct RulePersonaLine {
    enum class Kind { persona, noPersona, unknownPersona };
    Kind kind = Kind::unknownPersona;
    std::optional<std::string> emoji; // of the persona, when it has one
    std::string name; // of the persona; empty for the other kinds
};

// The first persona with the rule's identifier; else "none" reads as no
// persona, and anything else as a persona that no longer exists.
RulePersonaLine rulePersonaLine(const AppRule& rule, std::span<const Persona> personas);

// The stored icon as an image; none when there is no data or it is no image.
std::optional<QImage> ruleIcon(const AppRule& rule);

// The application of a rule, for the picker: every rule can be edited, one
// without a readable icon shows the fallback symbol there.
DetectedApp applicationOfRule(const AppRule& rule);

} // namespace tessivar
