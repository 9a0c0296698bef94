// The recording metrics log: the 100 newest recordings' figures, newest
// first, in memory and in "recording_metrics.json" beside the history. A
// diagnostic for developers. A serialised actor on its own thread; the file
// is loaded before the first request is served and rewritten atomically
// after every new record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>

#include "TessivarCore/History/RecordingMetrics.h"
#include "TessivarCore/SerialWorker.h"

namespace tessivar {

class MetricsLogger {
public:
    static constexpr size_t maxStoredMetrics = 100;
    static constexpr size_t summarisedRecordings = 10;

    // Without a file the records are kept in memory only.
    explicit MetricsLogger(std::optional<std::filesystem::path> file);

    static MetricsLogger& shared();
    // "Tessivar/recording_metrics.json" in the user's data folder.
    static std::filesystem::path defaultFile();

    QFuture<void> log(RecordingMetrics metrics);
    QFuture<std::vector<RecordingMetrics>> getRecentMetrics();
    QFuture<std::string> getMetricsSummary();

private:
    void loadMetrics();
    void saveMetrics();
    void record(RecordingMetrics metrics);
    std::string summary() const;

    std::optional<std::filesystem::path> m_file;
    std::vector<RecordingMetrics> m_recentMetrics;
    SerialWorker m_worker; // last: its jobs use the members above
};

} // namespace tessivar
