/*
 * Paints one of two things in a fixed square: the stored picture stretched over the whole widget,
 * or, when the picture is null, a smaller symbol centred in it.
 */
#include "TessivarUI/Personas/AppIconView.h"

#include "Platform/Desktop/SystemSymbols.h"
#include "TessivarUI/Components/Palette.h"

#include <QPainter>

#include <cmath>

namespace tessivar {

AppIconView::AppIconView(const std::optional<QImage>& icon, double side, double symbolSize, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon.value_or(QImage()))
    , m_symbolSize(symbolSize)
{
    const int points = static_cast<int>(std::lround(side));
    setFixedSize(points, points);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_icon.isNull()) {
        painter.drawImage(QRectF(rect()), m_icon);
        return;
    }
    // Half of the leftover room goes on each side: a side of 48 with a symbol of 36 leaves a
    // margin of 6.
    const QRectF symbol((width() - m_symbolSize) / 2.0, (height() - m_symbolSize) / 2.0, m_symbolSize, m_symbolSize);
    platform::drawSymbol(painter, "app.fill", symbol, Palette::of(*this).secondaryText);
}

} // namespace tessivar
