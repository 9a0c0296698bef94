/*
 * Builds the alert's column of title, message, optional box and buttons, and plugs its two answers
 * into the sheet it derives from. Clicks and keys alike arrive at requestCancel() or
 * requestConfirm(), which call the handlers set here. A handler emits its signal and then
 * dismisses the alert.
 */
#include "TessivarUI/Components/ConfirmAlert.h"

#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"

#include <QBoxLayout>
#include <QCheckBox>

namespace tessivar {
namespace {

constexpr int alertWidth = 320;
constexpr int margin = 20;
constexpr double textSize = 13;

} // namespace

ConfirmAlert::ConfirmAlert(const Content& content, QWidget* window)
    : ModalSheet(window)
    , m_cancel(new SecondaryButton("Cancel", SecondaryButton::bordered(textSize)))
    , m_confirm(new SecondaryButton(content.confirmLabel, SecondaryButton::bordered(textSize)))
{
    setFixedWidth(alertWidth);
    setAccessibleName(QString::fromStdString(content.title));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(margin, margin, margin, margin - 4);
    column->setSpacing(8);
    auto* title = new WrappedText(systemFont(textSize, FontWeight::bold), Tone::primary);
    title->setText(content.title);
    column->addWidget(title);
    auto* message = new WrappedText(systemFont(11), Tone::primary);
    message->setText(productText(content.message).toStdString());
    column->addWidget(message);
    // Without the offer m_dontAskAgain stays null, which both accessors below check for.
    if (content.offersDontAskAgain) {
        m_dontAskAgain = new QCheckBox(productText("Don't ask me again"));
        m_dontAskAgain->setFont(systemFont(11));
        // A click ticks it and leaves the focus on the safe answer.
        m_dontAskAgain->setFocusPolicy(Qt::TabFocus);
        column->addWidget(m_dontAskAgain);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Joining the sheet's layout gives the widgets collected in the column their parent; until
    // here they had none, and the sheet now owns them.
    contentLayout()->addLayout(column);
    if (content.destructive)
        m_confirm->setTone(Tone::red);

    // The signal goes out before dismiss(), so a directly connected slot can still read
    // dontAskAgain() from the open alert; dismiss() schedules its deletion.
    onCancel = [this] {
        emit cancelled();
        dismiss();
    };
    onConfirm = [this] {
        emit confirmed();
        dismiss();
    };
    // The buttons go through the request methods, not straight to the handlers, so a click that
    // comes after the dismissal is ignored.
    connect(m_cancel, &QPushButton::clicked, this, &ModalSheet::requestCancel);
    connect(m_confirm, &QPushButton::clicked, this, &ModalSheet::requestConfirm);
    // The safe answer has the focus: a stray Return or Space destroys nothing.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

bool ConfirmAlert::dontAskAgain() const
{
    // An alert that did not offer the box answers false.
    return m_dontAskAgain && m_dontAskAgain->isChecked();
}

// Does nothing when the box was not offered.
void ConfirmAlert::setDontAskAgain(bool ticked)
{
    if (m_dontAskAgain)
        m_dontAskAgain->setChecked(ticked);
}

} // namespace tessivar
