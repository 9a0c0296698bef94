// What one decode call found: the tokens, the encoder frame of each (counted
// from the start of the whole audio), their confidences and their sum.
#pragma once

#include <optional>
#include <vector>

#include "Orvanta/Recognition/TdtDecoderState.h"

namespace orvanta {

struct TdtHypothesis {
    float score = 0;
    std::vector<int> ySequence;
    std::optional<TdtDecoderState> decState;
    std::vector<int> timestamps;
    std::vector<int> tokenDurations; // left empty by the greedy decoder
    std::vector<float> tokenConfidences;
    std::optional<int> lastToken;
};

} // namespace orvanta
