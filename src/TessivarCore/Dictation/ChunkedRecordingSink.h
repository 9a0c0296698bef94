// The product's recording sink: the chunked recording manager transcribes the
// samples while the user speaks, and the metrics log, when there is one, keeps
// each finished recording's figures. The manager finishes a recording on its own worker;
// the result is handed to the main thread, where the awaiting caller resumes.
#pragma once

#include "TessivarCore/Dictation/ChunkedRecordingManager.h"
#include "TessivarCore/Dictation/RecordingSink.h"
#include "TessivarCore/History/MetricsLogger.h"

#include <memory>

namespace tessivar {

class ChunkedRecordingSink final : public RecordingSink {
public:
    // Without a metrics log the figures are not kept.
    ChunkedRecordingSink(std::shared_ptr<ChunkedRecordingManager> manager, MetricsLogger* metrics);

    QCoro::Task<void> startRecording() override;
    QCoro::Task<void> appendSamples(std::vector<float> samples, bool hasAudioActivity) override;
    QCoro::Task<RecordingResult> finalize() override;
    QCoro::Task<void> reset() override;
    QCoro::Task<void> logMetrics(RecordingResult result) override;

private:
    std::shared_ptr<ChunkedRecordingManager> m_manager;
    MetricsLogger* m_metrics;
};

} // namespace tessivar
