// Blocking calls awaited from the main thread: what comes back, on which
// thread, and what happens to calls still running when the application ends.
// Each test makes its own application object, so that it can end it.
#include "TessivarCore/Services/Background.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using tessivar::BackgroundCalls;
using tessivar::runInBackground;

// A coroutine that starts at once and keeps its frame until the probe goes, so
// that a test sees whether it went on after a co_await, and can free it either way.
struct Probe {
    struct promise_type {
        Probe get_return_object() { return Probe { std::coroutine_handle<promise_type>::from_promise(*this) }; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };

    explicit Probe(std::coroutine_handle<promise_type> coroutine)
        : handle(coroutine)
    {
    }
    Probe(Probe&& other) noexcept
        : handle(std::exchange(other.handle, nullptr))
    {
    }
    ~Probe()
    {
        if (handle)
            handle.destroy();
    }
    bool done() const { return handle.done(); }

    std::coroutine_handle<promise_type> handle;
};

class BackgroundTest : public testing::Test {
protected:
    void startApplication() { application = std::make_unique<QCoreApplication>(argc, argv); }

    // Serves the event loop until the probe has finished; bounded, so that a
    // coroutine that never resumes fails the test instead of hanging it.
    static bool finishes(const Probe& probe)
    {
        QTimer wake;
        wake.start(100);
        for (int turn = 0; turn < 300 && !probe.done(); ++turn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return probe.done();
    }

    int argc = 1;
    char name[16] = "BackgroundTests";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QCoreApplication> application = std::make_unique<QCoreApplication>(argc, argv);
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(BackgroundTest, TheAwaitingCoroutineGetsTheValueOrTheFailureOnTheMainThread)
{
    std::thread::id callThread;
    std::thread::id resumedOn;
    std::unique_ptr<int> value;
    std::string failure;
    std::string voidFailure;
    // The closure outlives the statement: the coroutine reads its captures after the first co_await.
    const auto body = [&]() -> Probe {
        auto answering = runInBackground([&callThread] {
            callThread = std::this_thread::get_id();
            return std::make_unique<int>(42);
        });
        value = co_await answering;
        resumedOn = std::this_thread::get_id();
        auto failing = runInBackground([]() -> int { throw std::runtime_error("the keyring is locked"); });
        try {
            co_await failing;
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        auto failingWithoutValue = runInBackground([] { throw std::invalid_argument("no such key"); });
        try {
            co_await failingWithoutValue;
        } catch (const std::invalid_argument& error) {
            voidFailure = error.what();
        }
    };
    auto probe = body();
    ASSERT_TRUE(finishes(probe));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 42);
    EXPECT_NE(callThread, mainThread);
    EXPECT_EQ(resumedOn, mainThread);
    EXPECT_EQ(failure, "the keyring is locked");
    EXPECT_EQ(voidFailure, "no such key");
}

TEST_F(BackgroundTest, TheApplicationsEndStopsAndAwaitsItsCallsAndResumesNoCoroutine)
{
    std::binary_semaphore started { 0 };
    std::atomic<bool> stopped = false;
    bool resumed = false;
    const auto body = [&]() -> Probe {
        auto waiting = runInBackground([&](std::stop_token stop) {
            started.release();
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            stopped = true;
            return 1;
        });
        co_await waiting;
        resumed = true;
    };
    auto probe = body();
    started.acquire();
    EXPECT_EQ(BackgroundCalls::running(), 1);

    application.reset();
    EXPECT_TRUE(stopped) << "the application's end asks the call to stop and waits for it";
    EXPECT_EQ(BackgroundCalls::running(), 0);

    // The next application neither resumes the old coroutine nor loses its own calls.
    startApplication();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(resumed);
    const auto nextBody = []() -> Probe {
        auto answering = runInBackground([] { return 1; });
        co_await answering;
    };
    auto next = nextBody();
    EXPECT_TRUE(finishes(next));
}

TEST_F(BackgroundTest, ACallThatHangsHoldsUpNoOther)
{
    constexpr int hangingCalls = 40; // more than the machine has cores
    std::counting_semaphore<hangingCalls> released { 0 };
    const auto hang = [&]() -> Probe {
        auto waiting = runInBackground([&] { released.acquire(); });
        co_await waiting;
    };
    std::vector<Probe> hanging;
    for (int call = 0; call < hangingCalls; ++call)
        hanging.push_back(hang());
    bool pressed = false;
    const auto body = [&]() -> Probe {
        auto pressing = runInBackground([] { return true; });
        pressed = co_await pressing;
    };
    auto probe = body();
    EXPECT_TRUE(finishes(probe));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(BackgroundCalls::running(), hangingCalls);
    released.release(hangingCalls);
    for (const auto& call : hanging)
        EXPECT_TRUE(finishes(call));
}

TEST(BackgroundWithoutApplication, RunsTheCallAtOnce)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    std::thread::id callThread;
    int value = 0;
    const auto body = [&]() -> Probe {
        auto answering = runInBackground([&callThread] {
            callThread = std::this_thread::get_id();
            return 7;
        });
        value = co_await answering;
    };
    auto probe = body();
    EXPECT_TRUE(probe.done());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(callThread, std::this_thread::get_id());
}

} // namespace
