// Runs a blocking call on a thread of its own and lets a main-thread coroutine
// await its result without blocking the event loop. The call gets only what it
// captured by value, so it may outlive whoever started it.
#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <thread>
#include <type_traits>

namespace tessivar {

template<typename Function> auto runInBackground(Function function) -> QCoro::Task<std::invoke_result_t<Function>>
{
    using Result = std::invoke_result_t<Function>;
    QPromise<Result> promise;
    QFuture<Result> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), function = std::move(function)]() mutable {
        promise.addResult(function());
        promise.finish();
    }).detach();
    co_return co_await future;
}

}  // namespace tessivar
