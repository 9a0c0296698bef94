/*
 * Paints a level bar whose width and colour follow different values. The width comes from m_shown,
 * which an animation moves towards the newest level, while the colour comes at once from m_level.
 * Each animation step stores m_shown and asks for a repaint.
 */
#include "TessivarUI/Popover/AudioLevelIndicator.h"

#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
constexpr auto slideDuration = 50ms;
constexpr double cornerRadius = 2;
constexpr float loudLevel = 0.8F;
constexpr float raisedLevel = 0.5F;

} // namespace

Tone levelTone(float level)
{
    // The higher limit is tested first, since a level above it also passes the lower one. Exactly
    // 0.8F gives orange and exactly 0.5F green.
    if (level > loudLevel)
        return Tone::red;
    if (level > raisedLevel)
        return Tone::orange;
    return Tone::green;
}

AudioLevelIndicator::AudioLevelIndicator(QWidget* parent)
    : QWidget(parent)
    , m_slide(this)
{
    setFixedSize(60, 20);
    setAccessibleName(tr("Input level"));
    m_slide.setDuration(static_cast<int>(slideDuration.count()));
    m_slide.setEasingCurve(QEasingCurve::Linear);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) {
        m_shown = shown.toDouble();
        update();
    });
}

void AudioLevelIndicator::setLevel(float level)
{
    m_level = level;
    // The cast cuts off the fraction: 0.559 reads as 55%.
    setAccessibleDescription(QString::number(static_cast<int>(level * 100)) + QLatin1Char('%'));
    m_slide.stop();
    if (!isVisible()) {
        m_shown = level;
        update();
        return;
    }
    // Starting from the width on screen lets a level that arrives mid-slide carry on without a
    // jump.
    m_slide.setStartValue(m_shown);
    m_slide.setEndValue(static_cast<double>(level));
    m_slide.start();
}

void AudioLevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF track = rect();
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, cornerRadius, cornerRadius);
    painter.fillPath(trackShape, withOpacity(colours.gray, 0.2));
    if (m_shown <= 0)
        return;
    QRectF bar = track;
    // A level of 0.5 fills 30 of the 60 pixels.
    bar.setWidth(track.width() * m_shown);
    QPainterPath barShape;
    barShape.addRoundedRect(bar, cornerRadius, cornerRadius);
    painter.fillPath(barShape, colours.tone(levelTone(m_level)));
}

} // namespace tessivar
