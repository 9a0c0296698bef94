// Time as the product sees it: a monotonic clock for durations and timers, the
// wall clock for time stamps, and sleeping. Components take a Clock so that
// tests can move time forward instead of waiting.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

namespace platform {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual WallTime wallNow() const = 0;

    // Sleeps for duration; returns false when the stop token ended the sleep early.
    virtual bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stopToken = {}) const = 0;

    // The real clocks of the system.
    static std::shared_ptr<const Clock> system();
};

// Seconds between two points of a monotonic clock, as a double.
inline double secondsBetween(Clock::TimePoint from, Clock::TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace platform
