// Metrics files: any bytes are read without harm, every number a record
// takes is the number the file holds, and a record read back from its own
// JSON is the same record.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "TessivarCore/History/RecordingMetrics.h"

namespace {

using nlohmann::json;

void checkRecord(const json& object)
{
    tessivar::RecordingMetrics metrics;
    try {
        metrics = tessivar::recordingMetricsFromJson(object);
    } catch (const json::exception&) {
        return; // a damaged record: the log starts again
    }
    FUZZ_CHECK(object.at("chunkCount") == json(metrics.chunkCount));
    FUZZ_CHECK(object.at("finalTextLength") == json(metrics.finalTextLength));
    const json written = tessivar::toJson(metrics);
    FUZZ_CHECK(tessivar::toJson(tessivar::recordingMetricsFromJson(written)).dump() == written.dump());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const json array = json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (!array.is_array())
        return 0;
    for (const auto& object : array)
        checkRecord(object);
    return 0;
}
