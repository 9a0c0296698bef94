/*
 * Turns Escape, close requests and Ctrl+Return into calls to requestCancel() and requestConfirm(),
 * which hand them to the presenter's callbacks. dismiss() does the closing and sets m_dismissed,
 * after which further requests do nothing.
 */
#include "TessivarUI/Components/ModalSheet.h"

#include "TessivarUI/Components/Palette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessivar {
namespace {

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ModalSheet::ModalSheet(QWidget* window, QSize size)
    : QDialog(window ? window->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_content(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(false);
    m_content->setContentsMargins(1, 1, 1, 1);
    m_content->setSpacing(0);
    if (!size.isEmpty())
        setFixedSize(size);
    // Seen before any control of the sheet, so that a text editor with the
    // focus does not take the keys for a line break.
    qApp->installEventFilter(this);
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The filter sees the key presses of the whole application, so it must let pass those meant
    // for other windows. Ctrl may come with other modifiers. A match is consumed even when no
    // onConfirm is set.
    if (!target || target->window() != this || !isReturnKey(key->key()) || !(key->modifiers() & Qt::ControlModifier))
        return false;
    requestConfirm();
    return true;
}

void ModalSheet::present()
{
    if (QWidget* window = parentWidget()) {
        const QRect frame = window->frameGeometry();
        // Before the first showing size() may be less than the content needs, so the larger of the
        // two is used.
        const QSize own = size().expandedTo(sizeHint());
        // Centred across, and a third of the spare height down: a sheet 300 high over a window 600
        // high starts 100 below its top. A taller sheet starts level with the window.
        move(frame.center().x() - own.width() / 2, frame.top() + std::max(0, (frame.height() - own.height()) / 3));
    }
    open();
    raise();
    activateWindow();
}

void ModalSheet::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the signal, so a slot that calls dismiss() again returns at once.
    m_dismissed = true;
    emit dismissed();
    done(QDialog::Accepted);
    deleteLater();
}

void ModalSheet::requestCancel()
{
    if (m_dismissed)
        return;
    if (onCancel)
        onCancel();
    else
        dismiss();
}

// Unlike cancelling, confirming has no fallback: without onConfirm nothing happens.
void ModalSheet::requestConfirm()
{
    if (!m_dismissed && onConfirm)
        onConfirm();
}

// QDialog calls this for Escape. The base version is left out because it would close the sheet
// without asking.
void ModalSheet::reject()
{
    requestCancel();
}

void ModalSheet::keyPressEvent(QKeyEvent* event)
{
    // A plain Return belongs to the focused control, never to a default button.
    if (isReturnKey(event->key())) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModalSheet::closeEvent(QCloseEvent* event)
{
    // Only a dismissed sheet lets the close through. Before that the event is refused and becomes
    // a cancel request, whose answer may dismiss the sheet.
    if (m_dismissed) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    requestCancel();
}

void ModalSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Palette colours = Palette::of(*this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The window is frameless, so the sheet draws its own edge, light on dark and dark on light.
    painter.setPen(QPen(colours.dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 60), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace tessivar
