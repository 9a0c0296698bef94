/*
 * Reads the process's memory, marks intervals in the log and keeps the records that trackSession
 * makes. trackSession takes a memory reading before its block and passes it to record, which takes
 * a second one after it. The records are shared by record, getAggregatedMetrics and reset, which
 * lock the same mutex.
 */
#include "Orvanta/Recognition/PerformanceMonitor.h"

#include <algorithm>
#include <fstream>

#include <fmt/format.h>
#include <unistd.h>

namespace orvanta {

std::size_t residentMemoryBytes()
{
    // The second field counts resident pages; the first is read just to get past it. 2560 pages of
    // 4096 bytes are 10 MB.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string AggregatedMetrics::summary() const
{
    return fmt::format("Aggregated Metrics ({} samples):\n- Average RTFx: {:.1f}x real-time\n"
                       "- Average Processing Time: {:.3f}s\n- Max Memory Usage: {:.1f} MB",
        sampleCount, averageRTFx, averageProcessingTime, maxMemoryMB);
}

PerformanceMonitor::PerformanceMonitor(Clock clock)
    : m_clock(std::move(clock))
{
}

std::uint64_t PerformanceMonitor::beginInterval(const char* name)
{
    // Relaxed order is enough, as the counter orders no other data: threads need only get
    // different numbers.
    const auto identifier = m_nextInterval.fetch_add(1, std::memory_order_relaxed);
    if (m_logger.isEnabled(AppLogger::Level::debug))
        m_logger.debug(fmt::format("{} begin {}", name, identifier));
    return identifier;
}

void PerformanceMonitor::endInterval(const char* name, std::uint64_t identifier) const
{
    if (m_logger.isEnabled(AppLogger::Level::debug))
        m_logger.debug(fmt::format("{} end {}", name, identifier));
}

ASRPerformanceMetrics PerformanceMonitor::record(const std::string& operation, float audioLengthSeconds,
    std::chrono::steady_clock::duration duration, std::size_t memoryBefore)
{
    const std::chrono::duration<double> elapsed = duration;
    const auto memoryAfter = residentMemoryBytes();
    // The peak is the larger of two readings at the block's ends, so memory taken and given back
    // inside the block does not show.
    const auto peak = static_cast<float>(std::max(memoryBefore, memoryAfter)) / 1024.0f / 1024.0f;
    ASRPerformanceMetrics metrics { 0, 0, 0, elapsed.count(), audioLengthSeconds / static_cast<float>(elapsed.count()),
        peak, std::nullopt };
    {
        // The lock covers the append alone; the log line is written after its release.
        std::lock_guard lock(m_mutex);
        m_metrics.push_back(metrics);
    }
    m_logger.info(operation + " completed: " + metrics.summary());
    return metrics;
}

std::optional<AggregatedMetrics> PerformanceMonitor::getAggregatedMetrics() const
{
    std::lock_guard lock(m_mutex);
    // Without a record there is no mean, and the divisions below would be by zero.
    if (m_metrics.empty())
        return std::nullopt;
    float rtfx = 0;
    double time = 0;
    float memory = 0;
    for (const auto& metrics : m_metrics) {
        rtfx += metrics.rtfx;
        time += metrics.totalProcessingTime;
        memory = std::max(memory, metrics.peakMemoryMB);
    }
    const auto count = static_cast<int>(m_metrics.size());
    // The mean of the ratios, not total audio over total time: 10x and 30x give 20x, however long
    // each recording was.
    return AggregatedMetrics { rtfx / static_cast<float>(count), time / count, memory, count };
}

void PerformanceMonitor::reset()
{
    std::lock_guard lock(m_mutex);
    m_metrics.clear();
}

} // namespace orvanta
