// Runs a blocking call on a thread of its own and lets a main-thread coroutine
// await its result without blocking the event loop.
// The call gets only what it captured, by value, and the coroutine resumes on the
// main thread once the result is there.
//
// g++ 12 may destroy twice a temporary with a destructor that stands in a
// co_await expression, so everywhere in the code base an awaitable made from
// arguments is first given a name: auto reading = runInBackground(f); co_await reading;
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace tessivar {

template <typename Function> auto runInBackground(Function function)
{
    using Result = std::invoke_result_t<Function>;
    struct State {
        Function function;
        std::optional<Result> result;
    };
    // The state is shared with the thread, so nothing depends on where the
    // compiler keeps the awaiter while the coroutine is suspended.
    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            std::thread([state = state, handle] {
                state->result.emplace(state->function());
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
            }).detach();
        }
        Result await_resume() { return std::move(*state->result); }
    };
    return Awaiter { std::make_shared<State>(State { std::move(function), std::nullopt }) };
}

} // namespace tessivar
