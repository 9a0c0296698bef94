// The outcome of one transcription: text, confidence, durations and timings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Orvanta/Recognition/ASRPerformanceMetrics.h"
#include "Orvanta/Recognition/TokenTiming.h"

namespace orvanta {

struct ASRResult {
    std::string text;
    float confidence; // 0.1 to 1.0
    double duration; // seconds of the caller's audio
    double processingTime; // wall-clock seconds
    std::optional<std::vector<TokenTiming>> tokenTimings;
    std::optional<ASRPerformanceMetrics> performanceMetrics;

    // Audio seconds per processing second; infinite for a zero processing time.
    float rtfx() const { return static_cast<float>(duration) / static_cast<float>(processingTime); }
};

} // namespace orvanta
