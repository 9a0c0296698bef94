// A thread of its own for the floors below Qt (the speech package and the
// platform's base): it runs the jobs given to it one after another, in the
// order given, and hands each job's value, or the exception it threw, to
// whoever waits on the job's future. A job that takes a std::stop_token first
// is asked to stop when the worker goes; the worker then still runs the jobs
// already given, so no future is left without an answer, and joins.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

class WorkerThread {
public:
    WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues function(arguments...), or function(stopToken, arguments...) when
    // it takes one; the arguments are copied or moved into the job.
    template <typename Function, typename... Arguments> auto run(Function&& function, Arguments&&... arguments);

private:
    using Job = std::function<void(std::stop_token)>;

    void enqueue(Job job);
    void serve(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;
    std::jthread m_thread; // last: asked to stop and joined before the queue goes
};

template <typename Function, typename... Arguments>
auto WorkerThread::run(Function&& function, Arguments&&... arguments)
{
    // Runs once, so it hands its copies on as std::async does: moved.
    auto call = [function = std::forward<Function>(function), ... arguments = std::forward<Arguments>(arguments)](
                    std::stop_token stop) mutable {
        if constexpr (std::is_invocable_v<std::decay_t<Function>, std::stop_token, std::decay_t<Arguments>...>)
            return std::invoke(std::move(function), std::move(stop), std::move(arguments)...);
        else
            return std::invoke(std::move(function), std::move(arguments)...);
    };
    using Result = std::invoke_result_t<decltype(call)&, std::stop_token>;
    auto task = std::make_shared<std::packaged_task<Result(std::stop_token)>>(std::move(call));
    auto future = task->get_future();
    enqueue([task](std::stop_token stop) { (*task)(std::move(stop)); });
    return future;
}

} // namespace platform
