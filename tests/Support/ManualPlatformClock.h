// The platform clock of worker-thread code, standing still until a test moves
// it. Sleeping moves it forward by the time slept and returns at once.
#pragma once

#include <atomic>

#include "Platform/Base/Clock.h"

namespace testing_support {

class ManualPlatformClock final : public platform::Clock {
public:
    TimePoint now() const override { return TimePoint(std::chrono::nanoseconds(m_elapsed.load())); }
    WallTime wallNow() const override
    {
        return WallTime(std::chrono::duration_cast<WallTime::duration>(
            std::chrono::seconds(1'767'000'000) + std::chrono::nanoseconds(m_elapsed.load())));
    }
    bool sleepFor(std::chrono::nanoseconds duration, std::stop_token) const override
    {
        m_elapsed += duration.count();
        return true;
    }
    void advance(std::chrono::nanoseconds duration) { m_elapsed += duration.count(); }

private:
    mutable std::atomic<std::int64_t> m_elapsed { 0 };
};

} // namespace testing_support
