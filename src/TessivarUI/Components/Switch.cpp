/*
 * Draws a checkable button as a capsule with a sliding knob. One number from 0 to 1, m_position,
 * sets both the knob's place and the track's colour, and painting only reads it. A press by the
 * user goes through nextCheckState, which runs the slide; showValue and checkStateSet write the
 * end position themselves.
 */
#include "TessivarUI/Components/Switch.h"

#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace tessivar {
namespace {

constexpr QSize trackSize { 32, 18 };
constexpr double knobInset = 2;
constexpr int slideMilliseconds = 120;

} // namespace

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    trackKeyboardFocus(this);
    // The slide only feeds m_position and asks for a repaint; the checked state has already
    // changed when it starts.
    m_slide.setDuration(slideMilliseconds);
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
}

void Switch::showValue(bool on)
{
    // Blocks this button's own signals for the rest of the call, so setChecked emits no toggled.
    const QSignalBlocker quiet(this);
    setChecked(on);
    // A slide still running would overwrite the position set next at its following tick.
    m_slide.stop();
    m_position = on ? 1 : 0;
    update();
}

QSize Switch::sizeHint() const
{
    return trackSize + QSize(2 * focusRingMargin, 2 * focusRingMargin);
}

void Switch::checkStateSet()
{
    m_position = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_slide.stop();
    // The state has already flipped here, so the slide starts from the opposite end: switching on
    // runs from 0 to 1.
    m_slide.setStartValue(isChecked() ? 0.0 : 1.0);
    m_slide.setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide.start();
}

bool Switch::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF track(QPointF(focusRingMargin, focusRingMargin), QSizeF(trackSize));
    const double radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    const QColor off = withOpacity(colours.gray, colours.dark ? 0.45 : 0.3);
    const QColor on = colours.brand;
    const auto blend
        = [position = static_cast<float>(m_position)](float from, float to) { return from + (to - from) * position; };
    // Alpha is blended along with the colour: halfway between 0.3 and 1 it is 0.65.
    QColor fill = off;
    fill.setRgbF(blend(off.redF(), on.redF()), blend(off.greenF(), on.greenF()), blend(off.blueF(), on.blueF()),
        blend(off.alphaF(), on.alphaF()));
    painter.fillPath(capsule, fill);
    const double knob = track.height() - 2 * knobInset;
    // With an 18 high track the knob is 14 wide and travels 32 - 4 - 14 = 14.
    const double travel = track.width() - 2 * knobInset - knob;
    const QRectF knobArea(track.left() + knobInset + travel * m_position, track.top() + knobInset, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobArea);
    // Undoes the dimming of a disabled switch before the focus ring is drawn.
    painter.setOpacity(1);
    if (showsFocusRing(*this))
        paintFocusRing(painter, track, radius, colours);
}

} // namespace tessivar
