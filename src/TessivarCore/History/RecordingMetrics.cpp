#include "TessivarCore/History/RecordingMetrics.h"

#include <nlohmann/json.hpp>

namespace tessivar {
using nlohmann::json;

json toJson(const RecordingMetrics& metrics)
{
    return { { "id", metrics.id.toString() }, { "timestamp", formatInternetDateTime(metrics.timestamp) },
        { "totalDuration", metrics.totalDuration }, { "chunkCount", metrics.chunkCount },
        { "chunkDurations", metrics.chunkDurations }, { "transcriptionTimes", metrics.transcriptionTimes },
        { "finalTextLength", metrics.finalTextLength }, { "hadErrors", metrics.hadErrors },
        { "errorMessages", metrics.errorMessages } };
}

RecordingMetrics recordingMetricsFromJson(const json& object)
{
    RecordingMetrics metrics;
    const auto id = Uuid::fromString(object.at("id").get<std::string>());
    const auto timestamp = parseInternetDateTime(object.at("timestamp").get<std::string>());
    if (!id || !timestamp)
        throw json::other_error::create(501, "a metrics record has an invalid id or time stamp", &object);
    metrics.id = *id;
    metrics.timestamp = *timestamp;
    metrics.totalDuration = object.at("totalDuration").get<double>();
    metrics.chunkCount = object.at("chunkCount").get<int>();
    metrics.chunkDurations = object.at("chunkDurations").get<std::vector<double>>();
    metrics.transcriptionTimes = object.at("transcriptionTimes").get<std::vector<double>>();
    metrics.finalTextLength = object.at("finalTextLength").get<int>();
    metrics.hadErrors = object.at("hadErrors").get<bool>();
    metrics.errorMessages = object.at("errorMessages").get<std::vector<std::string>>();
    return metrics;
}

} // namespace tessivar
