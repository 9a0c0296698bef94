// One audio stream's decoder state: the prediction network's hidden and cell
// arrays (f32 [2, 1, 640]), the last emitted token, the cached
// prediction-network output for it, and how far past the previous window the
// time index went. Used by one decode call at a time, which writes into the
// arrays in place. A copy holds copies of the arrays, so that a copy taken
// before a window restores the state when the window fails; a move keeps them.
#pragma once

#include <optional>

#include "Platform/Inference/FeatureProvider.h"
#include "Platform/Inference/MultiArray.h"

namespace orvanta {

struct TdtDecoderState {
    platform::MultiArray hiddenState;
    platform::MultiArray cellState;
    std::optional<int> lastToken;
    std::optional<platform::MultiArray> predictorOutput;
    std::optional<int> timeJump;

    // Zeroed arrays, nothing emitted. Throws the DomainError of a failed allocation.
    TdtDecoderState();
    TdtDecoderState(const TdtDecoderState& other);
    TdtDecoderState& operator=(const TdtDecoderState& other);
    TdtDecoderState(TdtDecoderState&&) = default;
    TdtDecoderState& operator=(TdtDecoderState&&) = default;

    // A state, or the process stops with "Failed to allocate decoder state: ".
    static TdtDecoderState makeOrStop();

    // Takes the prediction's "h_out" and "c_out" arrays where it has them.
    void update(const platform::FeatureProvider& prediction);

    // Zeroes both arrays in place and forgets token, output and jump.
    void reset();
};

} // namespace orvanta
