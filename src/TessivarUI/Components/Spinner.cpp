/*
 * Draws a faint circle with a brighter arc that an endless animation turns. The animation writes
 * m_angle and asks for a repaint at each step; it starts when the widget is shown and stops when
 * it is hidden, so a hidden spinner causes no work.
 */
#include "TessivarUI/Components/Spinner.h"

#include <QPainter>

#include <chrono>
#include <cmath>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
constexpr auto turnDuration = 1000ms;
constexpr int arcDegrees = 270;

} // namespace

Spinner::Spinner(double side, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_tone(tone)
    , m_turn(this)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("In progress"));
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(static_cast<int>(turnDuration.count()));
    // Minus one repeats the turn until stop() is called. As 0 and 360 degrees look the same, no
    // jump shows between turns.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        m_angle = angle.toDouble();
        update();
    });
}

QSize Spinner::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_side));
    return { side, side };
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // A ninth of the side, but at least 1.5: a side of 18 gives 2, and below 13.5 the minimum
    // applies.
    const double thickness = std::max(1.5, side / 9);
    // The pen lies half outside the circle's outline, so the diameter is smaller by one thickness
    // to keep the stroke within the widget.
    QRectF circle(0, 0, side - thickness, side - thickness);
    circle.moveCenter(QRectF(rect()).center());
    const QColor colour = Palette::of(*this).tone(m_tone);
    painter.setPen(QPen(withOpacity(colour, 0.18), thickness));
    painter.drawEllipse(circle);
    QPen arc(colour, thickness);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated angle turns
    // clockwise. The sweep is 270 * 16 / 3 = 1440 sixteenths, a quarter of the circle.
    painter.drawArc(circle, static_cast<int>(-m_angle * 16), arcDegrees * 16 / 3);
}

} // namespace tessivar
