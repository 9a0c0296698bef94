// One analysed window of the segmentation, as it is handed on to the
// embedding stage while later windows are still being segmented, and the
// handler's answer whether to keep delivering.
#pragma once

#include <functional>
#include <vector>

namespace orvanta {

struct SegmentationChunk {
    int chunkIndex = 0; // 0-based window number of the run
    double chunkOffsetSeconds = 0.0; // start of the window
    double frameDuration = 0.0; // seconds per model frame
    std::vector<std::vector<float>> logProbs; // frames × classes, natural-log class probabilities
    std::vector<std::vector<float>> speakerWeights; // frames × 3, each in [0, 1]
};

enum class SegmentationChunkContinuation { proceed, stop };

using SegmentationChunkHandler = std::function<SegmentationChunkContinuation(const SegmentationChunk&)>;

} // namespace orvanta
