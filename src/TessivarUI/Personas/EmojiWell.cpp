/*
 * A button that paints an emoji in a rounded well and turns keyboard, clipboard and input method
 * text into signals. It doesn't change its own emoji on input: the receiver of entered and
 * backspacePressed decides the new value and shows it with setEmoji. Clicks use the signals of
 * QAbstractButton.
 */
#include "TessivarUI/Personas/EmojiWell.h"

#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tessivar {
namespace {

constexpr double emojiSize = 32;
constexpr double cornerRadius = 8;

// Refuses an empty text, as a lone Shift gives, and control characters, so that Return and Tab go
// on to the base class.
bool isTypedText(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar character) { return character.isPrint(); });
}

} // namespace

EmojiWell::EmojiWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(emojiFont(emojiSize));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(productText("Click to choose an emoji"));
    setAccessibleName(productText("Emoji"));
    setAccessibleDescription(productText("Click to choose an emoji"));
    trackKeyboardFocus(this);
    setEmoji({});
}

void EmojiWell::setEmoji(const std::string& emoji)
{
    // The placeholder becomes the button's text, so text() can't tell an empty emoji from a chosen
    // one with the same face.
    setText(QString::fromStdString(emoji.empty() ? std::string(placeholder) : emoji));
    update();
}

QSize EmojiWell::sizeHint() const
{
    // Room for the focus ring on all four sides; paintEvent takes the same margin off again, which
    // leaves a body of 56 x 44.
    return size + QSize(2 * focusRingMargin, 2 * focusRingMargin);
}

void EmojiWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF body = QRectF(rect()).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.fillPath(shape, withOpacity(colours.gray, isDown() ? 0.2 : 0.1));
    // Clips the text to the rounded body, so that several emoji can't spill over. Clipping ends
    // before the ring, which it would otherwise cut off at the body's edge.
    painter.setClipPath(shape);
    painter.setPen(colours.text);
    painter.drawText(body, Qt::AlignCenter | Qt::TextSingleLine, text());
    painter.setClipping(false);
    if (showsFocusRing(*this))
        paintFocusRing(painter, body, cornerRadius, colours);
}

void EmojiWell::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // simplified() trims the ends and turns inner runs of whitespace, line breaks too, into
        // single spaces. A blank clipboard sends no signal, but the key still counts as handled.
        const QString pasted = QApplication::clipboard()->text().simplified();
        if (!pasted.isEmpty())
            emit entered(pasted);
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        emit backspacePressed();
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Space is printable, yet it must reach the button as its click key. Shift isn't among the
    // command modifiers, so shifted characters are still entered.
    if (!command && event->key() != Qt::Key_Space && isTypedText(event->text())) {
        emit entered(event->text());
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void EmojiWell::inputMethodEvent(QInputMethodEvent* event)
{
    // An input method also sends events while text is being composed; those have no commit string
    // and are accepted without a signal.
    if (!event->commitString().isEmpty())
        emit entered(event->commitString());
    event->accept();
}

} // namespace tessivar
