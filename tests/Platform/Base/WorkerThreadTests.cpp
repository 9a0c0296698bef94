// The worker below Qt: jobs in the order given, each answer (a value or a
// failure) reaching the waiter, and a stop that ends a waiting job without
// leaving any future unanswered.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Base/WorkerThread.h"

namespace {

TEST(WorkerThread, RunsTheJobsInTheOrderGivenOnOneThreadOfItsOwn)
{
    platform::WorkerThread worker;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::future<int>> answers;
    // A unique_ptr cannot be copied, so the argument has to be moved into the job and on to the
    // callable.
    for (int job = 0; job < 5; ++job)
        answers.push_back(worker.run(
            [&](std::unique_ptr<int> value) {
                order.push_back(*value);
                threads.push_back(std::this_thread::get_id());
                return *value * 10;
            },
            std::make_unique<int>(job)));
    // order and threads need no lock: the worker thread alone writes them, and get() returns only
    // once its job is done, so the reads below follow the last write.
    for (int job = 0; job < 5; ++job)
        EXPECT_EQ(answers[static_cast<std::size_t>(job)].get(), job * 10);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 5);
}

TEST(WorkerThread, AFailureReachesTheWaiterAndTheNextJobStillRuns)
{
    platform::WorkerThread worker;
    // The return type is written out because a lambda that only throws would be deduced to return
    // void.
    auto failing = worker.run([]() -> int { throw std::invalid_argument("no such window"); });
    auto next = worker.run([] { return 2; });
    try {
        failing.get();
        FAIL() << "the job's exception was lost";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "no such window");
    }
    EXPECT_EQ(next.get(), 2);
}

TEST(WorkerThread, GoingAsksTheJobsToStopAndStillAnswersEveryOne)
{
    std::future<bool> waiting;
    std::future<bool> queued;
    std::promise<void> started;
    {
        // Destroyed at the end of this block, which is what asks the jobs to stop. The futures and
        // the promise stand outside so that they outlive it.
        platform::WorkerThread worker;
        waiting = worker.run([&](std::stop_token stop) {
            started.set_value();
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            // The predicate is never true, so only the stop can end this wait.
            never.wait(lock, stop, [] { return false; });
            return stop.stop_requested();
        });
        queued = worker.run([](std::stop_token stop) { return stop.stop_requested(); });
        // Makes sure the first job is running, and the second still queued behind it, when the
        // stop comes.
        started.get_future().wait();
    }
    EXPECT_TRUE(waiting.get());
    // The queued job is not dropped: it runs with the stop already requested.
    EXPECT_TRUE(queued.get());
}

} // namespace
