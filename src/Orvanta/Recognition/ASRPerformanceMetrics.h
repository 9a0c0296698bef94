// The stage timings of one recognition, as the performance monitor records them.
#pragma once

#include <optional>
#include <string>

namespace orvanta {

struct ASRPerformanceMetrics {
    double preprocessorTime; // seconds
    double encoderTime; // seconds
    double decoderTime; // seconds
    double totalProcessingTime; // seconds
    float rtfx; // audio seconds per processing second
    float peakMemoryMB; // mebibytes
    std::optional<float> gpuUtilization; // percent

    // Eight lines, "Performance Metrics:" first, without a final line feed.
    std::string summary() const;
};

} // namespace orvanta
