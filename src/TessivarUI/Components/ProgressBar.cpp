/*
 * Draws a fraction of a total as a rounded bar and animates changes to it. setValue() turns the
 * value into a target fraction, the animation moves m_shown towards it, and each step asks for a
 * repaint that reads m_shown alone. m_value holds the value as given, even outside the range.
 */
#include "TessivarUI/Components/ProgressBar.h"

#include "TessivarUI/Components/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
constexpr auto slideDuration = 300ms;

} // namespace

ProgressBar::ProgressBar(double total, QWidget* parent)
    : QWidget(parent)
    , m_total(total)
    , m_slide(this)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
    setAccessibleName(tr("Progress"));
    m_slide.setDuration(static_cast<int>(slideDuration.count()));
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) {
        m_shown = shown.toDouble();
        update();
    });
}

void ProgressBar::setValue(double value)
{
    m_value = value;
    // With a total of 200, 50 gives 0.25 and 250 gives 1; a negative value gives 0. A total of
    // zero or less gives 0 without dividing.
    const double target = m_total > 0 ? std::clamp(value / m_total, 0.0, 1.0) : 0.0;
    m_slide.stop();
    // A hidden bar takes the target at once, so it doesn't slide from an old value when it is next
    // shown.
    if (!isVisible()) {
        m_shown = target;
        update();
        return;
    }
    // Starting from the fraction now drawn lets a value that arrives in mid-slide continue from
    // there without a jump.
    m_slide.setStartValue(m_shown);
    m_slide.setEndValue(target);
    m_slide.start();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, radius, radius);
    painter.fillPath(trackShape, withOpacity(colours.gray, 0.2));
    if (m_shown <= 0)
        return;
    QRectF bar = track;
    // Never narrower than it is high, so the ends stay round: on a 200 by 6 track, 0.01 would be 2
    // wide and is drawn 6 wide. Zero has already returned with the bare track.
    bar.setWidth(std::max(track.height(), track.width() * m_shown));
    QPainterPath barShape;
    barShape.addRoundedRect(bar, radius, radius);
    painter.fillPath(barShape, colours.brand);
}

} // namespace tessivar
