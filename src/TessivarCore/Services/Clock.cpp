/*
 * Builds each timer on a QTimer without a parent: a one-shot deletes itself on firing, a repeating
 * one lives until its handle cancels it.
 */
#include "TessivarCore/Services/Clock.h"

#include <QPointer>
#include <QTimer>

namespace tessivar {

Clock::Timer QtClock::startTimer(Duration interval, TimerRepetition repetition, std::function<void()> action)
{
    auto* timer = new QTimer;
    timer->setSingleShot(repetition == TimerRepetition::once);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repetition, action = std::move(action)] {
        // A one-shot timer is done before its action runs, which may cancel it.
        if (repetition == TimerRepetition::once)
            timer->deleteLater();
        action();
    });
    timer->start();
    QPointer<QTimer> guard(timer);
    // The QPointer turns null once the timer is deleted, so a late cancel does nothing. Deletion
    // is deferred because the action may cancel its own timer.
    return Timer([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

QtClock& QtClock::shared()
{
    static QtClock clock;
    return clock;
}

} // namespace tessivar
