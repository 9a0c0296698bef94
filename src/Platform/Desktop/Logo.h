// The application's logo, drawn rather than loaded: five rounded sound bars
// in white on a rounded square of the brand blue. Vector drawing, sharp at
// any size and scale.
#pragma once

#include <QRectF>

class QPainter;

namespace platform {

void drawLogo(QPainter& painter, const QRectF& target);

} // namespace platform
