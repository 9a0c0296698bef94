#include "Platform/Desktop/Logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace platform {
namespace {

// The bars' heights as fractions of the square's side, left to right.
constexpr std::array<double, 5> barHeights { 0.22, 0.42, 0.6, 0.42, 0.22 };
constexpr double cornerFraction = 0.225;
constexpr double barWidthFraction = 0.085;
constexpr double barGapFraction = 0.06;

void drawBars(QPainter& painter, const QRectF& square)
{
    const double side = square.width();
    const double barWidth = side * barWidthFraction;
    const double gap = side * barGapFraction;
    const double total = barHeights.size() * barWidth + (barHeights.size() - 1) * gap;
    double x = square.center().x() - total / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (double height : barHeights) {
        const double barHeight = side * height;
        const QRectF bar(x, square.center().y() - barHeight / 2, barWidth, barHeight);
        painter.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
        x += barWidth + gap;
    }
}

} // namespace

void drawLogo(QPainter& painter, const QRectF& target)
{
    const double side = std::min(target.width(), target.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(target.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(square.topLeft(), square.bottomLeft());
    ground.setColorAt(0, QColor(0x2A, 0x9B, 0xF5));
    ground.setColorAt(1, QColor(0x00, 0x62, 0xB8));
    QPainterPath shape;
    shape.addRoundedRect(square, side * cornerFraction, side * cornerFraction);
    painter.fillPath(shape, ground);
    drawBars(painter, square);
    painter.restore();
}

} // namespace platform
