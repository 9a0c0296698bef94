// Runs the main thread's event loop in a test, for work that other threads
// hand back through it: a few turns, or until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QThread>

namespace testing_support {

// Gives up after about five seconds; returns whether the condition holds.
template <typename Predicate> bool settleUntil(Predicate done)
{
    for (int turn = 0; turn < 5000 && !done(); ++turn) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

inline void settle(int turns = 10)
{
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents();
}

} // namespace testing_support
