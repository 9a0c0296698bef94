// Runs a coroutine to its end on a nested event loop and hands back its value
// or what it threw. The coroutine library's own blocking wait never returns
// when the coroutine throws after it has suspended, so tests that expect a
// failure wait through this instead.
#pragma once

#include <exception>
#include <utility>
#include <variant>

#include <QCoroTask>

namespace testing_support {

template <typename T> struct TaskOutcome {
    std::variant<T, std::exception_ptr> outcome;

    bool succeeded() const { return outcome.index() == 0; }
    const T& value() const { return std::get<0>(outcome); }
    // Throws what the coroutine threw; returns its value otherwise.
    T valueOrThrow() const
    {
        if (!succeeded())
            std::rethrow_exception(std::get<1>(outcome));
        return value();
    }
};

template <typename T> TaskOutcome<T> awaitTask(QCoro::Task<T> task)
{
    auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<TaskOutcome<T>> {
        try {
            T value = co_await awaited;
            co_return TaskOutcome<T> { std::move(value) };
        } catch (...) {
            co_return TaskOutcome<T> { std::current_exception() };
        }
    };
    return QCoro::waitFor(catching(std::move(task)));
}

} // namespace testing_support
