// Cuts one dictation into chunks while it is recorded and has each chunk
// transcribed while the user goes on speaking; at the end it joins the chunk
// texts, dropping the words that neighbouring chunks repeat at their seam.
//
// Every recording owns its own chunks: starting the next recording while the
// last one is still being transcribed loses nothing of either. Transcriptions
// run one at a time on one worker, in the order they were cut, so results
// arrive in the order spoken. All operations may be called from any thread and
// return without waiting for a transcription.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/Clock.h"
#include "TessivarCore/Dictation/ChunkTranscriber.h"
#include "TessivarCore/History/RecordingMetrics.h"
#include "TessivarCore/SerialWorker.h"

namespace tessivar {

class ChunkedRecordingManager {
public:
    static constexpr std::chrono::seconds targetChunkDuration { 180 };
    static constexpr std::chrono::seconds maxChunkDuration { 300 };
    static constexpr std::chrono::seconds minChunkDuration { 30 };
    static constexpr std::chrono::seconds overlapDuration { 5 };
    static constexpr std::chrono::milliseconds silenceThresholdForChunk { 500 };
    static constexpr std::chrono::milliseconds retryPause { 500 };
    static constexpr int sampleRate = 16000;
    static constexpr std::size_t overlapSamples = 80000;
    static constexpr std::size_t minimumTranscribedSamples = 16000;
    static constexpr const char* failedChunkPlaceholder
        = "[this transcription chunk failed, please report to the Tessivar issue tracker if this is unexpected]";

    struct ChunkResult {
        std::int64_t index = 0;
        std::string text;
        double duration = 0;
        bool hadError = false;
    };

    struct FinalizedRecording {
        std::string text;
        RecordingMetrics metrics;
    };
    using Completion = std::function<void(FinalizedRecording)>;

    explicit ChunkedRecordingManager(std::shared_ptr<const platform::Clock> clock = platform::Clock::system());
    ~ChunkedRecordingManager();
    ChunkedRecordingManager(const ChunkedRecordingManager&) = delete;
    ChunkedRecordingManager& operator=(const ChunkedRecordingManager&) = delete;

    void configure(std::weak_ptr<ChunkTranscriber> transcriber);
    void startRecording();
    void appendSamples(std::vector<float> samples, bool hasAudioActivity);
    void forceChunkBoundary();

    // Cuts the last chunk and calls completion, on the worker, once every chunk
    // of this recording is transcribed.
    void finalize(Completion completion);

    // Forgets the current recording; one already being finalised still completes.
    void reset();

    std::size_t getCurrentBufferSize() const;
    double getCurrentChunkDuration() const;

    // The joined text of ordered chunk texts (exposed for its rules' tests).
    static std::string deduplicateBoundaries(const std::vector<std::string>& texts);
    static std::optional<std::vector<std::string>> findOverlap(const std::string& previous, const std::string& next);

private:
    struct Recording;
    struct Job;

    bool shouldFinalizeChunk(const Recording& recording) const;
    void finalizeCurrentChunk(const std::shared_ptr<Recording>& recording);
    void enqueue(Job job);
    void run(Job& job);
    ChunkResult transcribeChunk(const std::vector<float>& samples, std::int64_t chunkIndex);
    FinalizedRecording finishRecording(Recording& recording);

    std::shared_ptr<const platform::Clock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<Recording> m_current;
    std::weak_ptr<ChunkTranscriber> m_transcriber;
    // Last: its jobs use the members above. Going away, it first finishes
    // the jobs already queued.
    SerialWorker m_worker;
};

} // namespace tessivar
