/*
 * Fills a strip one pixel high across the width its layout gives, taking the colour from the
 * widget's palette at each paint.
 */
#include "TessivarUI/Components/Divider.h"

#include "TessivarUI/Components/Palette.h"

#include <QPainter>

namespace tessivar {

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::of(*this).separator);
}

} // namespace tessivar
