// The greedy token-and-duration transducer for a batch of one: it walks the
// encoder frames of one window, asks the joint network for the best token
// and how many frames to jump, and runs the prediction network only after a
// token is emitted. Blank results move time on without touching the state.
// One object serves one call; the state is modified in place.
#pragma once

#include <cstdint>
#include <stop_token>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/ASRConfig.h"
#include "Orvanta/Recognition/TdtDecoderState.h"
#include "Orvanta/Recognition/TdtHypothesis.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

class TdtDecoderV3 {
public:
    // The tokens after which the cached prediction output is dropped.
    static bool isResettingToken(int token) { return token == 7883 || token == 7952 || token == 7948; }

    TdtDecoderV3(AppLogger logger, ASRConfig config);

    struct Window {
        const platform::MultiArray& encoderOutput; // the encoder's "encoder" output
        std::int64_t encoderSequenceLength; // valid encoder frames
        std::int64_t actualAudioFrames; // frames holding real audio
        int contextFrameAdjustment = 0;
        bool isLastChunk = false; // flush and end the stream
        int globalFrameOffset = 0; // added to every timestamp
    };

    // Throws ASRError (processingFailed) or the networks' ModelError.
    TdtHypothesis decodeWithTimings(const Window& window, const platform::CompiledModel& decoderModel,
        const platform::CompiledModel& jointModel, TdtDecoderState& decoderState, std::stop_token stopToken = {});

    // Copies a prediction-network output ([1, 640, 1] or [1, 1, 640], any
    // strides) into the [1, 640, 1] decoder step. Throws ASRError.
    static void populatePreparedDecoderProjection(const platform::MultiArray& output, platform::MultiArray& step);

    // The jump of a duration index. Throws ASRError for an index out of range.
    static int mapDurationBin(int index, const std::vector<int>& durationBins);

private:
    class Pass;

    AppLogger m_logger;
    ASRConfig m_config;
};

} // namespace orvanta
