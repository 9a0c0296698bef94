/*
 * Serves time from the standard library's steady and system clocks, through one object shared by
 * the whole process.
 */
#include "Platform/Base/Clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }

    bool sleepFor(std::chrono::nanoseconds duration, std::stop_token stopToken) const override
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, stopToken, duration, [] { return false; });
    }
};

} // namespace

std::shared_ptr<const Clock> Clock::system()
{
    // Made on the first call; the language lets one thread build it while others wait.
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace platform
