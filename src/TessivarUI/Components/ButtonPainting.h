// What the buttons share in drawing and in keys: the room kept around them for
// the focus ring, the ring itself, and whether to draw it; and Return and
// Enter pressing a focused button as Space does. As on other desktops, the
// ring marks focus that the keyboard moved there, not a click's.
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tessivar {

struct Palette;

// Points around a button's body where its focus ring is drawn.
inline constexpr int focusRingMargin = 3;

// From now on the widget remembers whether its focus came from the keyboard,
// and, when it is a button, Return and Enter press it.
void trackKeyboardFocus(QWidget* widget);
// It has the focus, and the keyboard brought it there.
bool showsFocusRing(const QWidget& widget);

void paintFocusRing(QPainter& painter, const QRectF& body, double cornerRadius, const Palette& colours);

} // namespace tessivar
