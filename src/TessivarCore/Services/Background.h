// Runs one blocking call on a thread of its own, taken at once from a pool
// kept for these calls, and lets a main-thread coroutine await its outcome
// without blocking the event loop: the value, or the call's exception,
// rethrown at co_await. The coroutine resumes on the main thread.
//
// The call gets only what it captured, by value. A call that may take long
// accepts a std::stop_token: when the application object goes away, every
// running call is asked to stop and waited for, and no coroutine resumes
// afterwards (a coroutine still waiting then stays suspended for good). So a
// call must never wait for the main thread. Without an application object the
// call runs at once on the awaiting thread.
//
// g++ 12 may destroy twice a temporary with a destructor that stands in a
// co_await expression, so everywhere in the code base an awaitable made from
// arguments is first given a name: auto reading = runInBackground(f); co_await reading;
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace tessivar {

// The calls on their pool: started on the main thread, and stopped and
// waited for when the application object is destroyed.
class BackgroundCalls {
public:
    // Runs call on a thread of the pool; it returns the coroutine to resume. False,
    // with nothing started, when no application object exists.
    static bool start(std::function<std::coroutine_handle<>(std::stop_token)> call);
    // How many calls are running; for tests and diagnostics.
    static int running();
};

template <typename Function> class BackgroundCall {
public:
    static constexpr bool takesStopToken = std::is_invocable_v<Function&, std::stop_token>;
    using Result = typename std::conditional_t<takesStopToken, std::invoke_result<Function&, std::stop_token>,
        std::invoke_result<Function&>>::type;

    explicit BackgroundCall(Function function)
        : m_state(std::make_shared<State>(std::move(function)))
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = m_state;
        const bool started = BackgroundCalls::start([state, handle](std::stop_token stop) {
            state->run(stop);
            return handle;
        });
        if (!started)
            m_state->run({});
        return started;
    }

    Result await_resume()
    {
        if (m_state->failure)
            std::rethrow_exception(m_state->failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_state->result);
    }

private:
    // Shared with the thread, so nothing depends on where the compiler keeps
    // the awaiter while the coroutine is suspended.
    struct State {
        using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;

        explicit State(Function call)
            : function(std::move(call))
        {
        }

        void run(std::stop_token stop)
        {
            try {
                if constexpr (std::is_void_v<Result>)
                    invoke(stop);
                else
                    result.emplace(invoke(stop));
            } catch (...) {
                failure = std::current_exception();
            }
        }

        Result invoke(std::stop_token stop)
        {
            if constexpr (takesStopToken)
                return function(std::move(stop));
            else
                return function();
        }

        Function function;
        std::optional<Stored> result;
        std::exception_ptr failure;
    };

    std::shared_ptr<State> m_state;
};

template <typename Function> auto runInBackground(Function function)
{
    return BackgroundCall<Function>(std::move(function));
}

} // namespace tessivar
