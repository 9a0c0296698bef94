/*
 * Answers the persona list's questions as plain functions of their arguments, keeping no state
 * between calls.
 */
#include "TessivarUI/Personas/PersonaListModel.h"

namespace tessivar {

bool isNoPersonaMarked(const std::optional<std::string>& selectedPersonaId)
{
    return !selectedPersonaId.has_value();
}

bool isPersonaMarked(const std::optional<std::string>& selectedPersonaId, const Persona& persona)
{
    // An absent default never equals an identifier, so while none is stored no persona's row is
    // marked.
    return selectedPersonaId == persona.id;
}

PersonaDeletion personaDeletion(bool showDeleteConfirmation)
{
    return showDeleteConfirmation ? PersonaDeletion::askFirst : PersonaDeletion::deleteAtOnce;
}

std::string deletePersonaAlertTitle(const std::optional<Persona>& persona)
{
    return "Delete " + (persona ? persona->name : std::string("persona")) + "?";
}

} // namespace tessivar
