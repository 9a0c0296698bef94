// The whole segmentation of a recording: every window's class
// log-probabilities and local speaker weights, in window order.
#pragma once

#include <vector>

namespace orvanta {

struct SegmentationOutput {
    std::vector<std::vector<std::vector<float>>> logProbs; // windows × frames × classes
    std::vector<std::vector<std::vector<float>>> speakerWeights; // windows × frames × 3
    int numChunks = 0;
    int numFrames = 0; // frames per window
    int numSpeakers = 0; // local speakers per window
    std::vector<double> chunkOffsets; // window starts, seconds
    double frameDuration = 0.0; // seconds per frame
};

} // namespace orvanta
