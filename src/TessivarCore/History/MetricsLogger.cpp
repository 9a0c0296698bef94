/*
 * Keeps a bounded list of recording metrics in memory and mirrors it to a JSON file. Public
 * requests become jobs on m_worker, and only those jobs touch m_recentMetrics, so the list needs
 * no lock. The constructor queues the load before any request can be made. File trouble is logged
 * and not passed on to the caller, so the list in memory goes on working without the file.
 */
#include "TessivarCore/History/MetricsLogger.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Desktop/PrivateFiles.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace fs = std::filesystem;
using nlohmann::json;
using platform::LogLevel;

namespace {

void print(LogLevel level, const std::string& message)
{
    coreLog(level, "MetricsLogger", message);
}

} // namespace

MetricsLogger::MetricsLogger(std::optional<fs::path> file)
    : m_file(std::move(file))
{
    if (m_file) {
        try {
            platform::createPrivateDirectories(m_file->parent_path());
        } catch (const platform::FileError&) {
            // The first save reports it.
        }
    }
    // Must stay the first job submitted: a record logged before the load would be overwritten when
    // the loaded list is moved in.
    m_worker.submit([this] { loadMetrics(); });
}

MetricsLogger& MetricsLogger::shared()
{
    static MetricsLogger logger(defaultFile());
    return logger;
}

fs::path MetricsLogger::defaultFile()
{
    return platform::applicationSupportDirectory() / "Tessivar" / "recording_metrics.json";
}

QFuture<void> MetricsLogger::log(RecordingMetrics metrics)
{
    // The metrics are moved into the job, since it runs after this call has returned.
    return m_worker.submit([this, metrics = std::move(metrics)] { record(metrics); });
}

QFuture<std::vector<RecordingMetrics>> MetricsLogger::getRecentMetrics()
{
    // The job returns a copy of the list, so the caller can read it while later records change the
    // original.
    return m_worker.submit([this] { return m_recentMetrics; });
}

QFuture<std::string> MetricsLogger::getMetricsSummary()
{
    return m_worker.submit([this] { return summary(); });
}

void MetricsLogger::loadMetrics()
{
    if (!m_file)
        return;
    try {
        platform::createPrivateDirectories(m_file->parent_path());
    } catch (const platform::FileError&) {
        // The first save reports it.
    }
    // A save that a kill cut short left its staging file; the file is the earlier save, whole.
    platform::removeInterruptedWrites(*m_file);
    // With the error code, exists does not throw. A first run without a file ends here with an
    // empty list and no error in the log.
    std::error_code error;
    if (!fs::exists(*m_file, error))
        return;
    try {
        const json array = json::parse(platform::readFile(*m_file));
        // Thrown inside the try block, so a file of the wrong shape is logged in the same way as
        // one that does not parse.
        if (!array.is_array())
            throw json::type_error::create(302, "the metrics file holds no array", &array);
        // The records gather in a separate list, so a damaged one in the middle does not leave
        // half of them in m_recentMetrics.
        std::vector<RecordingMetrics> loaded;
        for (const auto& object : array)
            loaded.push_back(recordingMetricsFromJson(object));
        m_recentMetrics = std::move(loaded);
        print(LogLevel::info, fmt::format("[MetricsLogger] Loaded {} historical metrics", m_recentMetrics.size()));
    } catch (const std::exception& failure) {
        print(LogLevel::error, std::string("[MetricsLogger] Failed to load metrics: ") + failure.what());
        m_recentMetrics.clear();
    }
}

void MetricsLogger::saveMetrics()
{
    if (!m_file)
        return;
    json array = json::array();
    for (const auto& metrics : m_recentMetrics)
        array.push_back(toJson(metrics));
    try {
        // The replace handler writes a substitute character for invalid UTF-8 in an error message.
        // By default dump would throw a JSON exception, which the catch below does not take.
        platform::writePrivateFileAtomically(*m_file, array.dump(2, ' ', false, json::error_handler_t::replace));
    } catch (const platform::FileError& failure) {
        print(LogLevel::error, std::string("[MetricsLogger] Failed to save metrics: ") + failure.what());
    }
}

void MetricsLogger::record(RecordingMetrics metrics)
{
    // Newest first is what the cut below and summary rely on. With 100 records stored, the new one
    // makes 101 and the resize drops the last, which is the oldest.
    m_recentMetrics.insert(m_recentMetrics.begin(), metrics);
    if (m_recentMetrics.size() > maxStoredMetrics)
        m_recentMetrics.resize(maxStoredMetrics);
    saveMetrics();
    print(LogLevel::info,
        fmt::format("[MetricsLogger] Recording metrics:\n  - Duration: {:.1f}s\n  - Chunks: {}\n  - Text length: {} "
                    "chars\n  - Had errors: {}",
            metrics.totalDuration, metrics.chunkCount, metrics.finalTextLength, metrics.hadErrors));
}

std::string MetricsLogger::summary() const
{
    // The first entries are the newest, so counting from the front covers the latest recordings,
    // ten at most.
    const size_t count = std::min(m_recentMetrics.size(), summarisedRecordings);
    // Also keeps the averages below from dividing by zero.
    if (count == 0)
        return "No recent recordings";
    double durations = 0;
    long chunks = 0;
    int withErrors = 0;
    for (size_t index = 0; index < count; ++index) {
        durations += m_recentMetrics[index].totalDuration;
        chunks += m_recentMetrics[index].chunkCount;
        withErrors += m_recentMetrics[index].hadErrors ? 1 : 0;
    }
    // Recordings of 10, 20 and 30 seconds with 1, 2 and 2 chunks, one of them with errors, give an
    // average of 20.0s, 1.7 chunks and an error rate of 1/3.
    const double n = static_cast<double>(count);
    return fmt::format("Recording Metrics Summary (last {} recordings):\n- Avg duration: {:.1f}s\n- Avg chunks: "
                       "{:.1f}\n- Error rate: {}/{}",
        count, durations / n, static_cast<double>(chunks) / n, withErrors, count);
}

} // namespace tessivar
