// The class scores that a segmentation model answered for one batch, checked
// and laid out as [windows, frames, classes] 32-bit floats, whatever the
// output's name, rank or strides.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/Inference/FeatureProvider.h"

namespace orvanta {

class SegmentationScores {
public:
    // The output "segments", else "log_probs", else the first array in name
    // order. Throws OfflineDiarizationError (processingFailed) when there is
    // none, when it does not hold 32-bit floats, when its rank is not 2 or 3,
    // and when it holds no window, frame or class.
    static SegmentationScores from(const platform::FeatureProvider& prediction);

    std::int64_t windows() const { return m_windows; }
    std::int64_t frames() const { return m_frames; }
    std::int64_t classes() const { return m_classes; }

    // The classes scores of one frame of one window.
    std::span<const float> row(std::int64_t window, std::int64_t frame) const;

private:
    SegmentationScores(
        const platform::MultiArray& array, std::int64_t windows, std::int64_t frames, std::int64_t classes);

    platform::MultiArray m_array; // keeps the output's storage alive
    std::vector<float> m_dense; // a copy when the output is not dense
    const float* m_data = nullptr;
    std::int64_t m_windows;
    std::int64_t m_frames;
    std::int64_t m_classes;
};

} // namespace orvanta
