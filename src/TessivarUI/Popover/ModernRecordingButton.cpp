/*
 * Paints the button by hand and animates its press. setRecording swaps the state and the words,
 * and the paint code picks colours, symbol and text from that state. The mouse and key handlers
 * let QAbstractButton decide whether the button is down, then springTo runs the pressScale
 * property to its new value. Each animation step stores the factor and asks for a repaint, and
 * paintEvent draws background, label and focus ring scaled about the centre.
 */
#include "TessivarUI/Popover/ModernRecordingButton.h"

#include "Platform/Desktop/SystemSymbols.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr double cornerRadius = 10;
constexpr int horizontalPadding = 20;
constexpr int verticalPadding = 10;
constexpr int labelSpacing = 8;
constexpr double labelSize = 14;
constexpr double pressedScale = 0.97;
// A spring of 0.3 s response and 0.6 damping overshoots a little and settles.
constexpr auto springDuration = 300ms;

constexpr std::string_view idleText = "Start transcription";
constexpr std::string_view recordingText = "Stop transcription";

QFont labelFont()
{
    return systemFont(labelSize, FontWeight::medium);
}

// Covers symbol, gap and words together: a text 120 wide gives 120 + 14 + 8 = 142. The words go
// through productText first, as they do for display, so the measured text is the one drawn.
double labelWidth(std::string_view text)
{
    return QFontMetricsF(labelFont()).horizontalAdvance(productText(text)) + labelSize + labelSpacing;
}

} // namespace

// The animation finds pressScale by its property name, so the string here must stay equal to the
// Q_PROPERTY in the header.
ModernRecordingButton::ModernRecordingButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_spring(this, "pressScale", this)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(productText(idleText));
    setAccessibleName(text());
    m_spring.setDuration(static_cast<int>(springDuration.count()));
    // OutBack runs past the end value before it returns, so a press dips slightly below 0.97 and a
    // release rises slightly above 1.0.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(1.2);
    m_spring.setEasingCurve(spring);
    trackKeyboardFocus(this);
}

// The accessible name follows the words, so a screen reader hears the action a click would now
// take. No new layout is needed, because sizeHint does not depend on the state.
void ModernRecordingButton::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    setText(productText(recording ? recordingText : idleText));
    setAccessibleName(text());
    update();
}

void ModernRecordingButton::setPressScale(double scale)
{
    m_pressScale = scale;
    update();
}

QSize ModernRecordingButton::sizeHint() const
{
    // The idle label always takes part, so the button never narrows.
    const double label = std::max(labelWidth(idleText), labelWidth(recordingText));
    // A font height of 17.6 is cut to 17 and gives 17 + 2 * 10 = 37, before the focus ring's
    // margin is added on both sides.
    const int height = static_cast<int>(QFontMetricsF(labelFont()).height()) + 2 * verticalPadding;
    return { static_cast<int>(label) + 2 * horizontalPadding + 2 * focusRingMargin, height + 2 * focusRingMargin };
}

QSize ModernRecordingButton::minimumSizeHint() const
{
    return sizeHint();
}

void ModernRecordingButton::springTo(double scale)
{
    m_spring.stop();
    m_spring.setStartValue(m_pressScale);
    m_spring.setEndValue(scale);
    m_spring.start();
}

void ModernRecordingButton::mousePressEvent(QMouseEvent* event)
{
    // The base class must go first, since it sets isDown(). A right click leaves it false, and the
    // button then keeps its size.
    QAbstractButton::mousePressEvent(event);
    if (isDown())
        springTo(pressedScale);
}

void ModernRecordingButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Springs back wherever the pointer is let go, also outside the button, where the base class
    // reports no click.
    QAbstractButton::mouseReleaseEvent(event);
    springTo(1.0);
}

void ModernRecordingButton::keyPressEvent(QKeyEvent* event)
{
    // Keys that do not press a button leave isDown() false, so they start no animation.
    QAbstractButton::keyPressEvent(event);
    if (isDown())
        springTo(pressedScale);
}

void ModernRecordingButton::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractButton::keyReleaseEvent(event);
    springTo(1.0);
}

void ModernRecordingButton::paintBackground(QPainter& painter, const QRectF& body) const
{
    const Palette colours = Palette::of(*this);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    if (m_recording) {
        QLinearGradient gradient(body.topLeft(), body.bottomLeft());
        gradient.setColorAt(0, colours.red.lighter(112));
        gradient.setColorAt(1, colours.red.darker(108));
        painter.fillPath(shape, gradient);
        return;
    }
    painter.fillPath(shape, colours.material);
    // A pen of width 1 is centred on its path. Half a unit of inset keeps the whole stroke inside
    // the filled shape, and the radius shrinks by the same half to stay parallel to the edge.
    QPainterPath inner;
    inner.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(QPen(withOpacity(colours.text, 0.1), 1));
    painter.drawPath(inner);
}

void ModernRecordingButton::paintLabel(QPainter& painter, const QRectF& body) const
{
    const Palette colours = Palette::of(*this);
    const QColor colour = m_recording ? QColor(Qt::white) : colours.text;
    const double width = labelWidth(m_recording ? recordingText : idleText);
    // Symbol and words are centred as one group. With the centre at 160 and a width of 142, the
    // symbol starts at 89 and the words at 89 + 14 + 8 = 111.
    const double left = body.center().x() - width / 2;
    const QRectF symbol(left, body.center().y() - labelSize / 2, labelSize, labelSize);
    platform::drawSymbol(painter, m_recording ? "stop.fill" : "mic.fill", symbol, colour);
    painter.setFont(labelFont());
    painter.setPen(colour);
    const QRectF textArea(left + labelSize + labelSpacing, body.top(), width, body.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ModernRecordingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin);
    // Moving the centre to the origin before scaling, and back after it, keeps the centre in
    // place. Scaling alone would pull the button towards its top left corner.
    painter.translate(body.center());
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-body.center());
    paintBackground(painter, body);
    paintLabel(painter, body);
    if (showsFocusRing(*this))
        paintFocusRing(painter, body, cornerRadius, Palette::of(*this));
}

} // namespace tessivar
