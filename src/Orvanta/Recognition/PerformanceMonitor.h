// Times recognition operations, keeps their records and averages them, and
// marks each timed block as an interval in the log ("ASR.Operation",
// "ASR.Component": a debug line where it begins and one where it ends, with
// one identifier). Thread-safe: the records are guarded by a lock, never held
// while a timed block runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/ASRPerformanceMetrics.h"

namespace orvanta {

struct AggregatedMetrics {
    float averageRTFx;
    double averageProcessingTime; // seconds
    float maxMemoryMB;
    int sampleCount;

    std::string summary() const;
};

// The process's resident memory in bytes, or 0 when it cannot be read.
std::size_t residentMemoryBytes();

class PerformanceMonitor {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit PerformanceMonitor(Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Runs block; on success records and logs its timing and returns both.
    // A failing block's error passes on and nothing is recorded.
    // A failing block leaves its interval open, as it leaves no record.
    template <typename Block> auto trackSession(const std::string& operation, float audioLengthSeconds, Block&& block)
    {
        const auto interval = beginInterval(operationInterval);
        const auto start = m_clock();
        const auto memoryBefore = residentMemoryBytes();
        auto result = block();
        const auto elapsed = m_clock() - start;
        endInterval(operationInterval, interval);
        auto metrics = record(operation, audioLengthSeconds, elapsed, memoryBefore);
        return std::make_pair(std::move(result), metrics);
    }

    // Runs block and returns its result with the elapsed seconds; the name
    // is not used.
    template <typename Block> auto trackComponent(const std::string&, Block&& block)
    {
        const auto interval = beginInterval(componentInterval);
        const auto start = m_clock();
        auto result = block();
        const std::chrono::duration<double> elapsed = m_clock() - start;
        endInterval(componentInterval, interval);
        return std::make_pair(std::move(result), elapsed.count());
    }

    std::optional<AggregatedMetrics> getAggregatedMetrics() const;
    void reset();

    static constexpr const char* operationInterval = "ASR.Operation";
    static constexpr const char* componentInterval = "ASR.Component";

private:
    std::uint64_t beginInterval(const char* name);
    void endInterval(const char* name, std::uint64_t identifier) const;
    ASRPerformanceMetrics record(const std::string& operation, float audioLengthSeconds,
        std::chrono::steady_clock::duration elapsed, std::size_t memoryBefore);

    AppLogger m_logger { "Performance" };
    std::atomic<std::uint64_t> m_nextInterval { 1 };
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::vector<ASRPerformanceMetrics> m_metrics;
};

} // namespace orvanta
