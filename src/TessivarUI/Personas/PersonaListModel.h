// What the persona list and its delete alert decide without a widget: which
// row carries the default mark, what a click on a delete button does, and
// the alert's title.
#pragma once

#include <optional>
#include <string>

#include "TessivarCore/State/Persona.h"

namespace tessivar {

// The "No persona" row: exactly while no default persona is stored.
bool isNoPersonaMarked(const std::optional<std::string>& selectedPersonaId);
// A persona's row: the stored default is its identifier. An identifier that
// no persona has marks no row at all.
bool isPersonaMarked(const std::optional<std::string>& selectedPersonaId, const Persona& persona);

enum class PersonaDeletion { deleteAtOnce, askFirst };
PersonaDeletion personaDeletion(bool showDeleteConfirmation);

// "Delete <name>?", or "Delete persona?" without a subject.
std::string deletePersonaAlertTitle(const std::optional<Persona>& persona);

// Said above the list while the stored personas could not be read.
inline constexpr std::string_view unreadablePersonasMessage
    = "Your saved personas could not be read. They are kept unchanged in the settings file, and personas you "
      "create now are saved beside them.";

} // namespace tessivar
