// The sheet that creates a persona or edits one of the user's: the emoji
// well, the name and the instruction, Cancel (Escape) and Save (Ctrl+Return,
// only while name and instruction hold text). Cancel after changes asks
// "Discard changes?" first, unless the user said not to ask again. The sheet
// never closes itself: it calls onDismiss, and the tab dismisses it.
#pragma once

#ifndef Q_MOC_RUN
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Personas/EmojiChooser.h"
#include "TessivarUI/Personas/PersonaEditorModel.h"
#endif

#include <QPointer>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace tessivar {

class EmojiWell;
class PrimaryButton;
class SecondaryButton;

class PersonaEditorSheet : public ModalSheet {
    Q_OBJECT
public:
    static constexpr int width = 460;

    // makeId: the identifier of a new persona (a fresh UUID by default).
    PersonaEditorSheet(AppState& appState, PersonaEditorModel model, std::function<void()> onDismiss, QWidget* window,
        std::function<std::string()> makeId = nullptr);

    const PersonaEditorModel& model() const { return m_model; }
    EmojiWell* emojiWell() const { return m_emojiWell; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* instructionField() const { return m_instruction; }
    SecondaryButton* cancelButton() const { return m_cancel; }
    PrimaryButton* saveButton() const { return m_save; }
    ConfirmAlert* discardAlert() const { return m_discardAlert; }
    EmojiChooser* emojiChooser() const { return m_chooser; }

    void cancel();
    void save();

private:
    QWidget* buildIdentityRow();
    QWidget* buildInstruction();
    QWidget* buildButtons();
    void showEmoji();
    void openChooser();
    void askToDiscard();
    void refreshSave();

    AppState& m_appState;
    PersonaEditorModel m_model;
    std::function<void()> m_onDismiss;
    std::function<std::string()> m_makeId;
    bool m_dontAskAgain = false;
    EmojiWell* m_emojiWell = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_instruction = nullptr;
    SecondaryButton* m_cancel = nullptr;
    PrimaryButton* m_save = nullptr;
    QPointer<ConfirmAlert> m_discardAlert;
    QPointer<EmojiChooser> m_chooser;
};

} // namespace tessivar
