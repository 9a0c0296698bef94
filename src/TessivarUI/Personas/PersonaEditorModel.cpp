/*
 * Holds the edited texts beside an optional copy of the persona they came from. Whether that copy
 * exists decides between creating and editing, and with it the title, what counts as a change and
 * which identifier is saved.
 */
#include "TessivarUI/Personas/PersonaEditorModel.h"

#include "Platform/Base/UnicodeText.h"

namespace tessivar {

PersonaEditorModel PersonaEditorModel::creating()
{
    return PersonaEditorModel();
}

// The texts are copied first, because the last step moves the persona away.
PersonaEditorModel PersonaEditorModel::editing(Persona persona)
{
    PersonaEditorModel model;
    model.m_name = persona.name;
    model.m_instruction = persona.instruction;
    model.m_emoji = persona.emoji.value_or(std::string());
    model.m_original = std::move(persona);
    return model;
}

std::string PersonaEditorModel::title() const
{
    return kind() == Kind::create ? "Create persona" : "Edit Persona";
}

void PersonaEditorModel::setEmoji(std::string_view emoji)
{
    m_emoji = platform::characterCount(emoji) > emojiCharacterLimit
        ? platform::characterPrefix(emoji, emojiCharacterLimit)
        : std::string(emoji);
}

// Goes through setEmoji for the limit: a third character added to two is cut off again.
void PersonaEditorModel::appendEmoji(std::string_view chosen)
{
    setEmoji(m_emoji + std::string(chosen));
}

// The zero check matters because count is unsigned and 0 - 1 would wrap to a huge number.
void PersonaEditorModel::removeLastEmojiCharacter()
{
    const std::size_t count = platform::characterCount(m_emoji);
    m_emoji = count == 0 ? std::string() : platform::characterPrefix(m_emoji, count - 1);
}

// Compares contents, so typing something and undoing it counts as no change.
bool PersonaEditorModel::hasChanges() const
{
    if (!m_original)
        return !m_name.empty() || !m_instruction.empty() || !m_emoji.empty();
    return m_name != m_original->name || m_instruction != m_original->instruction
        || m_emoji != m_original->emoji.value_or(std::string());
}

PersonaEditorModel::CancelOutcome PersonaEditorModel::cancel(bool confirmDiscard) const
{
    return hasChanges() && confirmDiscard ? CancelOutcome::askToDiscard : CancelOutcome::close;
}

Persona PersonaEditorModel::savedPersona(const std::function<std::string()>& makeId) const
{
    Persona persona;
    persona.id = m_original ? m_original->id : makeId();
    persona.name = m_name;
    persona.instruction = m_instruction;
    if (!m_emoji.empty())
        persona.emoji = m_emoji;
    persona.isBuiltIn = m_original && m_original->isBuiltIn;
    return persona;
}

} // namespace tessivar
