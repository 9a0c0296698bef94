// What the buttons share in drawing: the room kept around them for the focus
// ring, and the ring itself.
#pragma once

#include <QRectF>

class QPainter;

namespace tessivar {

struct Palette;

// Points around a button's body where its focus ring is drawn.
inline constexpr int focusRingMargin = 3;

void paintFocusRing(QPainter& painter, const QRectF& body, double cornerRadius, const Palette& colours);

} // namespace tessivar
