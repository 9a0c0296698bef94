/*
 * Rounds the wanted side to whole pixels, so that 17.5 gives a widget of 18 by 18, and leaves the
 * drawing to the platform's logo function.
 */
#include "TessivarUI/Components/LogoView.h"

#include "Platform/Desktop/Logo.h"

#include <QPainter>

#include <cmath>

namespace tessivar {

LogoView::LogoView(double side, QWidget* parent)
    : QWidget(parent)
{
    const int pixels = static_cast<int>(std::lround(side));
    setFixedSize(pixels, pixels);
    setAccessibleName(tr("Tessivar"));
}

void LogoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::drawLogo(painter, rect());
}

} // namespace tessivar
