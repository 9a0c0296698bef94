// Time as the services of the main thread see it: the current moment, timers
// that call back on the main thread, and a sleep to await in a coroutine. The
// application uses QtClock; tests drive a manual clock instead of waiting.
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace tessivar {

enum class TimerRepetition { once, repeating };

class Clock {
public:
    using Duration = std::chrono::milliseconds;
    using TimePoint = std::chrono::steady_clock::time_point;

    // A running timer; destroying or resetting the handle cancels it.
    class Timer {
    public:
        Timer() = default;
        explicit Timer(std::function<void()> cancel)
            : m_cancel(std::move(cancel))
        {
        }
        Timer(Timer&& other) noexcept
            : m_cancel(std::exchange(other.m_cancel, nullptr))
        {
        }
        Timer& operator=(Timer&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_cancel = std::exchange(other.m_cancel, nullptr);
            }
            return *this;
        }
        ~Timer() { reset(); }
        void reset()
        {
            if (auto cancel = std::exchange(m_cancel, nullptr))
                cancel();
        }
        explicit operator bool() const { return static_cast<bool>(m_cancel); }

    private:
        std::function<void()> m_cancel;
    };

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Calls the action on the main thread after the interval, and again after each
    // further interval when repeating. The action may cancel its own timer.
    virtual Timer startTimer(Duration interval, TimerRepetition repetition, std::function<void()> action) = 0;

    // co_await clock.sleep(500ms): resumes on the main thread after the interval.
    // The timer keeps itself until it fires, so nothing depends on where the
    // compiler keeps the awaiter while the coroutine is suspended.
    auto sleep(Duration interval)
    {
        struct Awaiter {
            Clock& clock;
            Duration interval;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle)
            {
                auto timer = std::make_shared<Timer>();
                *timer = clock.startTimer(interval, TimerRepetition::once, [handle, timer]() mutable {
                    // Dropping the handle from inside its own action is allowed: it is done.
                    auto keep = std::move(timer);
                    handle.resume();
                });
            }
            void await_resume() const noexcept { }
        };
        return Awaiter { *this, interval };
    }
};

// The clock of the application: the steady clock and Qt timers on the main thread.
class QtClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    Timer startTimer(Duration interval, TimerRepetition repetition, std::function<void()> action) override;

    static QtClock& shared();
};

} // namespace tessivar
