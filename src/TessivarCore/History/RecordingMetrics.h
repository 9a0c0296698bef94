// The figures of one finished recording: its length, its chunks and their
// transcription times, the length of the final text and any failures. The
// chunked recording manager fills one in; the metrics log keeps it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "TessivarCore/State/InternetDateTime.h"
#include "TessivarCore/State/Uuid.h"

namespace tessivar {

struct RecordingMetrics {
    Uuid id;
    TimePoint timestamp;
    double totalDuration = 0; // seconds
    int chunkCount = 0;
    std::vector<double> chunkDurations; // seconds, in chunk order
    std::vector<double> transcriptionTimes; // seconds, in chunk order
    int finalTextLength = 0; // characters
    bool hadErrors = false;
    std::vector<std::string> errorMessages;
};

// One object with the nine fields under their own names; the time stamp as
// an RFC 3339 date-time, the id in upper case. Reading requires every key,
// counts that are whole numbers in the range of int (2.0 reads as 2) and a
// time stamp the clock can hold, and throws nlohmann::json::exception otherwise.
nlohmann::json toJson(const RecordingMetrics& metrics);
RecordingMetrics recordingMetricsFromJson(const nlohmann::json& object);

} // namespace tessivar
