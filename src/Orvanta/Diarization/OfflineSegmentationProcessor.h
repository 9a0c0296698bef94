// The first stage of the whole-recording diarizer: lays overlapping windows
// over a sample source, runs the segmentation model on batches of up to 32
// windows, and turns each frame's powerset class scores into normalised
// log-probabilities and into soft activity weights of three local speakers.
// Each decoded window goes at once to the chunk handler, so that the next
// stage can work on it while later windows are segmented.
//
// Thread safety: one run at a time per processor (the pooled model inputs
// are reused from batch to batch); make one processor per run.
#pragma once

#include <array>
#include <stop_token>
#include <vector>

#include "Orvanta/Diarization/OfflineDiarizerConfig.h"
#include "Orvanta/Diarization/SegmentationChunk.h"
#include "Orvanta/Diarization/SegmentationOutput.h"
#include "Orvanta/Diarization/StreamingAudioSampleSource.h"
#include "Orvanta/Foundation/ANEMemoryOptimizer.h"
#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

class OfflineSegmentationProcessor {
public:
    static constexpr int maximumBatchSize = 32;
    static constexpr int localSpeakers = 3;
    static constexpr std::size_t powersetSize = 8;

    // The local speakers of each model class: none, {0}, {1}, {2}, {0, 1},
    // {0, 2}, {1, 2} and {0, 1, 2}; a model may give only the first seven.
    static const std::array<std::vector<int>, powersetSize>& powerset();

    // Segments the whole source. The model takes "audio", f32 [n, 1, window
    // samples], and gives one f32 array of class scores in the log domain,
    // [n, frames, classes] or [frames, classes]. Throws
    // OfflineDiarizationError: noSpeechDetected for an empty source,
    // invalidConfiguration for a window of no samples, processingFailed for an
    // output that is missing, of another type or too small, cancelled when
    // stopToken is triggered; the model's and the source's errors pass through.
    // Windows already handed to chunkHandler stay delivered.
    SegmentationOutput process(const StreamingAudioSampleSource& audioSource,
        const platform::CompiledModel& segmentationModel, const OfflineDiarizerConfig& config,
        const SegmentationChunkHandler& chunkHandler = {}, std::stop_token stopToken = {});

private:
    AppLogger m_logger { "OfflineSegmentation" };
    ANEMemoryOptimizer m_memoryOptimizer;
};

} // namespace orvanta
