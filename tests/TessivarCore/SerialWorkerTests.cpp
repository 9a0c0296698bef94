/*
 * Checks that the worker runs its jobs in the order they were submitted, finishes them before its
 * destructor returns, and hands a job's result or exception to the caller's future.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

#include "TessivarCore/SerialWorker.h"

namespace {

TEST(SerialWorker, RunsJobsInOrderAndFinishesThemBeforeItEnds)
{
    std::vector<int> done;
    {
        // The inner scope destroys the worker before the list is read, since its jobs may still be
        // writing to it.
        tessivar::SerialWorker worker;
        for (int job = 0; job < 200; ++job)
            worker.submit([&done, job] { done.push_back(job); });
    }
    std::vector<int> expected(200);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(done, expected);
}

TEST(SerialWorker, DeliversResultsAndFailures)
{
    tessivar::SerialWorker worker;
    EXPECT_EQ(worker.submit([] { return 42; }).result(), 42);
    auto failing = worker.submit([]() -> int { throw std::runtime_error("disk on fire"); });
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
    EXPECT_EQ(worker.submit([] { return std::string("still serving"); }).result(), "still serving");
}

} // namespace
