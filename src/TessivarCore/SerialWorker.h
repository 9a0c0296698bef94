// A pool of one thread that runs submitted jobs one at a time, in the order
// they were submitted: the form of the application's file-keeping actors. Each job's
// result arrives through a QFuture, which the main thread awaits with
// co_await (or a watcher) and never blocks on. Jobs still queued when the
// worker goes away are run first, so no write is lost.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace tessivar {

class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    template <typename Job> auto submit(Job job) -> QFuture<std::invoke_result_t<Job&>>
    {
        using Result = std::invoke_result_t<Job&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        enqueue([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    job();
                else
                    promise->addResult(job());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    void enqueue(std::function<void()> job);

    QThreadPool m_pool;
};

} // namespace tessivar
