// The views' one way to bring a part in: it fades in from nothing over the
// given time, with an ease-in-out, and is drawn plainly again afterwards.
#pragma once

#include <chrono>

class QWidget;

namespace tessivar {

void fadeIn(QWidget* widget, std::chrono::milliseconds duration);

} // namespace tessivar
