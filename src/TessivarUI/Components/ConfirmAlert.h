// A small alert that asks before an action that cannot be undone: a bold
// title, a message, "Cancel" and the action's button (in red when it
// destroys), and optionally a "Don't ask me again" box. Escape cancels and
// Ctrl+Return confirms; either answer closes the alert. The title is shown as
// given (it may name the user's data); the other texts are the product's own.
#pragma once

#include "TessivarUI/Components/ModalSheet.h"

#include <string>

class QCheckBox;

namespace tessivar {

class SecondaryButton;

class ConfirmAlert : public ModalSheet {
    Q_OBJECT
public:
    struct Content {
        std::string title;
        std::string message;
        std::string confirmLabel;
        bool destructive = true;
        bool offersDontAskAgain = false;
    };

    ConfirmAlert(const Content& content, QWidget* window);

    // The box's state, also when the alert was cancelled.
    bool dontAskAgain() const;
    void setDontAskAgain(bool ticked);

    SecondaryButton* cancelButton() const { return m_cancel; }
    SecondaryButton* confirmButton() const { return m_confirm; }
    QCheckBox* dontAskAgainBox() const { return m_dontAskAgain; }

signals:
    void confirmed();
    void cancelled();

private:
    SecondaryButton* m_cancel;
    SecondaryButton* m_confirm;
    QCheckBox* m_dontAskAgain = nullptr;
};

} // namespace tessivar
