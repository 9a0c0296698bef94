// The performance monitor on an injected clock: its records, their average
// and the log intervals around each timed block.
#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Orvanta/Recognition/PerformanceMonitor.h"
#include "Support/LogRecorder.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when a block says so.
struct SteppedClock {
    std::chrono::steady_clock::time_point now {};
    PerformanceMonitor::Clock function()
    {
        return [this] { return now; };
    }
};

TEST(PerformanceMonitor, RecordsEachTimedOperationAndAveragesThem)
{
    SteppedClock clock;
    PerformanceMonitor monitor(clock.function());
    EXPECT_FALSE(monitor.getAggregatedMetrics().has_value());

    testing_support::LogRecorder log;
    const auto [result, first] = monitor.trackSession("Transcription", 10.0f, [&] {
        clock.now += 500ms;
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_DOUBLE_EQ(first.totalProcessingTime, 0.5);
    EXPECT_FLOAT_EQ(first.rtfx, 20.0f);
    EXPECT_GT(first.peakMemoryMB, 0.0f);
    EXPECT_EQ(first.preprocessorTime + first.encoderTime + first.decoderTime, 0.0);
    const auto summary = first.summary();
    EXPECT_NE(summary.find("- Preprocessor: 0.000s"), std::string::npos);
    EXPECT_NE(summary.find("- Total: 0.500s"), std::string::npos);
    EXPECT_TRUE(summary.ends_with("- GPU Utilization: N/A"));
    EXPECT_TRUE(log.contains(platform::LogLevel::info, "Transcription completed: Performance Metrics:"));

    auto aggregate = monitor.getAggregatedMetrics();
    ASSERT_TRUE(aggregate.has_value());
    EXPECT_EQ(aggregate->sampleCount, 1);
    EXPECT_FLOAT_EQ(aggregate->averageRTFx, 20.0f);

    monitor.trackSession("Transcription", 3.0f, [&] {
        clock.now += 1500ms;
        return 0;
    });
    aggregate = monitor.getAggregatedMetrics();
    EXPECT_EQ(aggregate->sampleCount, 2);
    EXPECT_FLOAT_EQ(aggregate->averageRTFx, 11.0f);
    EXPECT_DOUBLE_EQ(aggregate->averageProcessingTime, 1.0);
    EXPECT_EQ(aggregate->summary().substr(0, aggregate->summary().find('\n')), "Aggregated Metrics (2 samples):");
    EXPECT_NE(aggregate->summary().find("- Average Processing Time: 1.000s"), std::string::npos);

    monitor.reset();
    EXPECT_FALSE(monitor.getAggregatedMetrics().has_value());
}

TEST(PerformanceMonitor, AFailingBlockLeavesNoRecordAndPassesItsError)
{
    SteppedClock clock;
    PerformanceMonitor monitor(clock.function());
    testing_support::LogRecorder log;
    EXPECT_THROW(
        monitor.trackSession("Transcription", 1.0f, []() -> int { throw std::runtime_error("the network failed"); }),
        std::runtime_error);
    EXPECT_FALSE(monitor.getAggregatedMetrics().has_value());
    EXPECT_FALSE(log.contains("completed"));
    EXPECT_TRUE(log.contains(platform::LogLevel::debug, "ASR.Operation begin"));
    EXPECT_FALSE(log.contains("ASR.Operation end"));
}

TEST(PerformanceMonitor, TimesAComponentInsideOneInterval)
{
    SteppedClock clock;
    PerformanceMonitor monitor(clock.function());
    testing_support::LogRecorder log;
    const auto [text, seconds] = monitor.trackComponent("encoder", [&] {
        clock.now += 250ms;
        return std::string("frames");
    });
    EXPECT_EQ(text, "frames");
    EXPECT_DOUBLE_EQ(seconds, 0.25);
    EXPECT_FALSE(monitor.getAggregatedMetrics().has_value()) << "a component is timed, not recorded";
    const auto records = log.records();
    std::vector<std::string> intervals;
    for (const auto& record : records)
        if (record.message.starts_with("ASR.Component"))
            intervals.push_back(record.message);
    ASSERT_EQ(intervals.size(), 2u);
    const auto identifier = intervals[0].substr(std::string("ASR.Component begin ").size());
    EXPECT_EQ(intervals[1], "ASR.Component end " + identifier);
}

} // namespace
} // namespace orvanta
