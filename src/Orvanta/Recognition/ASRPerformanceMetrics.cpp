/*
 * Formats the timings, speed, memory and GPU use of a recognition run as one multi-line text,
 * without a line break at the end.
 */
#include "Orvanta/Recognition/ASRPerformanceMetrics.h"

#include <fmt/format.h>

namespace orvanta {

std::string ASRPerformanceMetrics::summary() const
{
    // An absent GPU figure reads "N/A", which keeps it distinct from "0.0%".
    const auto gpu = gpuUtilization ? fmt::format("{:.1f}%", *gpuUtilization) : std::string("N/A");
    return fmt::format("Performance Metrics:\n- Preprocessor: {:.3f}s\n- Encoder: {:.3f}s\n- Decoder: {:.3f}s\n"
                       "- Total: {:.3f}s\n- RTFx: {:.1f}x real-time\n- Peak Memory: {:.1f} MB\n"
                       "- GPU Utilization: {}",
        preprocessorTime, encoderTime, decoderTime, totalProcessingTime, rtfx, peakMemoryMB, gpu);
}

} // namespace orvanta
