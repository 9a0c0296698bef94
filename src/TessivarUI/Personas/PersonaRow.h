// One row of the persona list: the default mark (the row's only control
// besides the buttons), the emoji or a grey circle, the name with a
// "Built-in" badge for the presets, the instruction on at most two lines,
// and, for the user's own personas, edit and delete buttons. Also the "No
// persona" row. Names and instructions are shown as they are.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#ifndef Q_MOC_RUN
#include "TessivarCore/State/Persona.h"
#endif

namespace tessivar {

class SecondaryButton;
class WrappedText;

class PersonaRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> select;
        std::function<void()> edit;
        std::function<void()> remove;
    };

    // No persona: the "No persona" row.
    PersonaRow(std::optional<Persona> persona, Actions actions, QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    const std::optional<Persona>& persona() const { return m_persona; }
    SecondaryButton* markButton() const { return m_mark; }
    SecondaryButton* editButton() const { return m_edit; }
    SecondaryButton* deleteButton() const { return m_delete; }
    WrappedText* instructionText() const { return m_instruction; }

private:
    QWidget* buildEmoji();
    QWidget* buildTexts();
    QWidget* buildButtons();
    QString rowName() const;

    std::optional<Persona> m_persona;
    Actions m_actions;
    bool m_marked = false;
    SecondaryButton* m_mark = nullptr;
    SecondaryButton* m_edit = nullptr;
    SecondaryButton* m_delete = nullptr;
    WrappedText* m_instruction = nullptr;
};

} // namespace tessivar
