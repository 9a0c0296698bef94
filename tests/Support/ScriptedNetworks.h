// Prediction and joint networks that follow a script, for the decoder's rule
// tables. The encoder output they pair with holds each frame's index in its
// first value; the prediction network's output holds its label in its first
// value, so the joint script sees (frame, label) and answers a decision.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelAdapter.h"

namespace testing_support {

struct ScriptedDecision {
    int token;
    int durationIndex;
    float probability = 0.9f;
};

using JointScript = std::function<ScriptedDecision(int frame, int label)>;

// An encoder output [1, 1024, frames] whose frame f holds f in value 0.
platform::MultiArray indexedEncoderOutput(int frames);

struct ScriptedNetworks {
    std::shared_ptr<platform::CompiledModel> decoder;
    std::shared_ptr<platform::CompiledModel> joint;
    std::shared_ptr<std::vector<int>> decoderLabels; // every label the prediction network ran on
    std::shared_ptr<std::vector<int>> jointFrames; // every frame the joint network read

    static ScriptedNetworks make(JointScript script);
};

} // namespace testing_support
