/*
 * Draws the icon as vector shapes at several fixed sizes and gathers them in one QIcon, so that Qt
 * can pick a fitting size. The proportions derive from the pixel size alone.
 */
#include "TessivarUI/Drawing/MenuBarIcon.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace tessivar {
namespace {

constexpr std::array sizes { 16, 22, 24, 32, 48, 64 };
// The waveform's bar heights, as fractions of the ring's inner diameter.
constexpr std::array barHeights { 0.30, 0.62, 0.42, 0.70, 0.34 };

QPixmap drawIcon(int size, bool isRecording)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isRecording ? QColor(0xE5, 0x39, 0x35) : QColor(0x1F, 0x1F, 0x1F);
    const QColor paper = isRecording ? QColor(Qt::white) : QColor(0xF5, 0xF5, 0xF5);
    const qreal stroke = size / 12.0;
    // The pen straddles the outline, so the inset leaves half a stroke free at the edge. At size
    // 24 the stroke is 2 and the ring 20 wide.
    const QRectF ring(stroke, stroke, size - 2 * stroke, size - 2 * stroke);
    painter.setPen(QPen(ink, stroke));
    painter.setBrush(isRecording ? ink : paper);
    painter.drawEllipse(ring);

    const qreal barWidth = ring.width() / 11.0;
    const qreal step = barWidth * 1.8;
    // Starts two steps and half a bar left of the centre, which puts the third of the five bars in
    // the middle.
    qreal x = ring.center().x() - step * (barHeights.size() - 1) / 2.0 - barWidth / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isRecording ? paper : ink);
    for (double height : barHeights) {
        const qreal barHeight = ring.height() * height;
        painter.drawRoundedRect(
            QRectF(x, ring.center().y() - barHeight / 2.0, barWidth, barHeight), barWidth / 2.0, barWidth / 2.0);
        x += step;
    }
    return pixmap;
}

} // namespace

QIcon MenuBarIcon::loadIcon(bool isRecording)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(drawIcon(size, isRecording));
    return icon;
}

} // namespace tessivar
