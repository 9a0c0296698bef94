/*
 * Converts recording metrics to a JSON object and back. Reading is strict: a missing key, a wrong
 * type or an invalid value throws a JSON exception, so no partly filled record is returned.
 */
#include "TessivarCore/History/RecordingMetrics.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace tessivar {
using nlohmann::json;

namespace {

// A count as the record holds it: a whole number in the range of int, also
// when written as 2.0. Anything else makes the record damaged.
int wholeNumber(const json& object, const char* key)
{
    // at throws when the key is missing.
    const json& value = object.at(key);
    if (!value.is_number())
        throw json::type_error::create(302, std::string(key) + " of a metrics record is not a number", &value);
    constexpr double lowest = std::numeric_limits<int>::min();
    // Reading the value as int directly would cut 2.5 down to 2 unnoticed. As a double it can be
    // compared with its whole part first, so 2.0 passes and 2.5 is refused.
    constexpr double highest = std::numeric_limits<int>::max();
    // Every whole number near the range of int is exact as a double.
    const double number = value.get<double>();
    // The range must be checked before the cast, because converting a double such as 3000000000 to
    // a 32-bit int is undefined.
    if (std::trunc(number) != number || number < lowest || number > highest)
        throw json::out_of_range::create(406, std::string(key) + " of a metrics record is out of range", &value);
    return static_cast<int>(number);
}

} // namespace

json toJson(const RecordingMetrics& metrics)
{
    // nlohmann::json turns a list of pairs that all start with a string into an object. An entry
    // of another shape would make the whole an array.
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
    // Both parsers report failure by an empty result. It becomes a JSON exception here, so callers
    // meet one family of errors for all damaged records.
    if (!id || !timestamp)
        throw json::other_error::create(501, "a metrics record has an invalid id or time stamp", &object);
    metrics.id = *id;
    metrics.timestamp = *timestamp;
    metrics.totalDuration = object.at("totalDuration").get<double>();
    metrics.chunkCount = wholeNumber(object, "chunkCount");
    metrics.chunkDurations = object.at("chunkDurations").get<std::vector<double>>();
    metrics.transcriptionTimes = object.at("transcriptionTimes").get<std::vector<double>>();
    metrics.finalTextLength = wholeNumber(object, "finalTextLength");
    metrics.hadErrors = object.at("hadErrors").get<bool>();
    metrics.errorMessages = object.at("errorMessages").get<std::vector<std::string>>();
    return metrics;
}

} // namespace tessivar
