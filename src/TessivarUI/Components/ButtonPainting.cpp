#include "TessivarUI/Components/ButtonPainting.h"

#include "TessivarUI/Components/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace tessivar {

void paintFocusRing(QPainter& painter, const QRectF& body, double cornerRadius, const Palette& colours)
{
    const double grow = focusRingMargin - 1;
    QPainterPath ring;
    ring.addRoundedRect(body.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.focusRing, 2.5));
    painter.drawPath(ring);
    painter.restore();
}

} // namespace tessivar
