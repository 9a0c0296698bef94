// A clock that stands still until a test advances it; timers due by then fire in
// order of their due time, each on the calling thread.
#pragma once

#include "TessivarCore/Services/Clock.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace testing_support {

// Nothing here is locked, so starting, cancelling and advancing belong on one thread.
class ManualClock final : public tessivar::Clock {
public:
    TimePoint now() const override { return m_now; }

    Timer startTimer(Duration interval, tessivar::TimerRepetition repetition, std::function<void()> action) override
    {
        const int identifier = m_nextIdentifier++;
        m_timers->emplace(identifier, Entry { m_now + interval, interval, repetition, std::move(action) });
        // The cancel function holds the map weakly, so it may run after the clock is gone. Erasing
        // the identifier of a timer that has already fired does nothing.
        std::weak_ptr<std::map<int, Entry>> timers = m_timers;
        return Timer([timers, identifier] {
            if (auto list = timers.lock())
                list->erase(identifier);
        });
    }

    // Moves time forward, firing every timer that falls due on the way.
    void advance(Duration duration)
    {
        const TimePoint target = m_now + duration;
        while (auto found = nextDue(target)) {
            auto next = *found;
            // Each action sees its own due time as now; max keeps time from going back for a timer
            // that was already overdue.
            m_now = std::max(m_now, next->second.due);
            // The entry is copied and then rescheduled or erased before its action runs, because
            // the action may cancel this timer or start others. A repeating timer of 10 advanced
            // by 25 fires at 10 and 20 and stays due at 30. Its interval must be positive, or the
            // loop would never pass the target.
            Entry entry = next->second;
            if (entry.repetition == tessivar::TimerRepetition::repeating)
                next->second.due += entry.interval;
            else
                m_timers->erase(next);
            entry.action();
        }
        m_now = target;
    }

    size_t pendingTimers() const { return m_timers->size(); }

private:
    struct Entry {
        TimePoint due;
        Duration interval;
        tessivar::TimerRepetition repetition;
        std::function<void()> action;
    };

    // The limit is inclusive. The strict comparison keeps the lowest identifier among equal due
    // times, so such timers fire in the order they were started.
    std::optional<std::map<int, Entry>::iterator> nextDue(TimePoint limit)
    {
        auto best = m_timers->end();
        for (auto it = m_timers->begin(); it != m_timers->end(); ++it) {
            if (it->second.due <= limit && (best == m_timers->end() || it->second.due < best->second.due))
                best = it;
        }
        return best == m_timers->end() ? std::nullopt : std::optional(best);
    }

    TimePoint m_now {};
    std::shared_ptr<std::map<int, Entry>> m_timers = std::make_shared<std::map<int, Entry>>();
    int m_nextIdentifier = 0;
};

} // namespace testing_support
