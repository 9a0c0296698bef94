/*
 * Fades a widget in by animating the opacity of a graphics effect put on it for that time.
 */
#include "TessivarUI/Components/Transitions.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace tessivar {

void fadeIn(QWidget* widget, std::chrono::milliseconds duration)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    // The widget takes ownership of the effect and drops any effect it had before.
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect also deletes it.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tessivar
