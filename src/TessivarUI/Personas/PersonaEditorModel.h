// What the create and the edit sheet of a persona hold and decide, without a
// widget: the three texts as typed (never trimmed), whether they differ from
// where the sheet started, whether Save may run, what Cancel does, and the
// persona a save writes. The emoji keeps at most two user-perceived
// characters: a third one typed, pasted or chosen is dropped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "TessivarCore/State/Persona.h"

namespace tessivar {

class PersonaEditorModel {
public:
    static constexpr std::size_t emojiCharacterLimit = 2;

    enum class Kind { create, edit };
    enum class CancelOutcome { close, askToDiscard };

    // An empty sheet for a new persona.
    static PersonaEditorModel creating();
    // A sheet that starts from the persona; an absent emoji is empty text.
    static PersonaEditorModel editing(Persona persona);

    Kind kind() const { return m_original ? Kind::edit : Kind::create; }
    std::string title() const;
    const std::optional<Persona>& original() const { return m_original; }

    const std::string& name() const { return m_name; }
    const std::string& instruction() const { return m_instruction; }
    const std::string& emoji() const { return m_emoji; }
    void setName(std::string name) { m_name = std::move(name); }
    void setInstruction(std::string instruction) { m_instruction = std::move(instruction); }
    // Keeps the first two characters of what the field now holds.
    void setEmoji(std::string_view emoji);
    // A character chosen from the emoji chooser, after what is there.
    void appendEmoji(std::string_view chosen);
    // Backspace in the emoji: its last character goes.
    void removeLastEmojiCharacter();

    bool hasChanges() const;
    bool canSave() const { return !m_name.empty() && !m_instruction.empty(); }
    CancelOutcome cancel(bool confirmDiscard) const;

    // The persona to add (a new identifier from makeId) or to put in the
    // edited one's place (its identifier and built-in flag). Empty emoji is
    // no emoji.
    Persona savedPersona(const std::function<std::string()>& makeId) const;

private:
    PersonaEditorModel() = default;

    std::optional<Persona> m_original;
    std::string m_name;
    std::string m_instruction;
    std::string m_emoji;
};

} // namespace tessivar
