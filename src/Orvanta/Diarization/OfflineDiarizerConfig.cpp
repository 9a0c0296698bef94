/*
 * Turns window and step settings given in seconds and ratios into whole sample counts, and rejects
 * settings the stages cannot work with. Both counts go through truncated(), whose 0 means
 * unusable: samplesPerStep() raises it to 1, while validate() reports it for the window.
 */
#include "Orvanta/Diarization/OfflineDiarizerConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"

namespace orvanta {
namespace {

// Windows are filled and handed to the model as one array of 32-bit sizes.
constexpr double largestWindow = static_cast<double>(std::numeric_limits<std::int32_t>::max());

std::int64_t truncated(double value)
{
    // Checked before the cast, since converting NaN or an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(value) || value < 1.0 || value > largestWindow)
        return 0;
    return static_cast<std::int64_t>(value);
}

} // namespace

std::int64_t OfflineDiarizerConfig::samplesPerWindow() const
{
    return truncated(segmentation.windowDurationSeconds * static_cast<double>(segmentation.sampleRate));
}

std::int64_t OfflineDiarizerConfig::samplesPerStep() const
{
    // The defaults give 10.0 × 16000 = 160000 samples a window and 0.2 × 160000 = 32000 a step.
    // The floor of 1 keeps a loop that advances by the step moving.
    return std::max<std::int64_t>(1, truncated(segmentation.stepRatio * static_cast<double>(samplesPerWindow())));
}

void OfflineDiarizerConfig::validate() const
{
    if (vbx.maxIterations <= 0)
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("maxVBxIterations must be > 0, got {}", vbx.maxIterations));
    // Written as a negated comparison so that NaN is rejected too.
    if (!(vbx.convergenceTolerance > 0))
        throw OfflineDiarizationError::invalidConfiguration("convergenceTolerance must be positive");
    if (!(clustering.warmStartFa > 0) || !(clustering.warmStartFb > 0))
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("clustering warm-start Fa/Fb must be positive (Fa={}, Fb={})", clustering.warmStartFa,
                clustering.warmStartFb));
    if (segmentation.sampleRate <= 0)
        throw OfflineDiarizationError::invalidConfiguration("sampleRate must be positive");
    if (samplesPerWindow() < 1)
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("windowDurationSeconds must give a window of at least one sample (got {} s at {} Hz)",
                segmentation.windowDurationSeconds, segmentation.sampleRate));
    if (!std::isfinite(segmentation.stepRatio) || !(segmentation.stepRatio > 0))
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("stepRatio must be a positive number, got {}", segmentation.stepRatio));
}

} // namespace orvanta
