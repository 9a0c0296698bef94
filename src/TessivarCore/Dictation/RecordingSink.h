// Where a recording's samples go: the chunked recording manager that transcribes
// them while the user speaks, and the metrics log of each finished recording.
// Every call is made from the main thread, in order; the sink serialises its work.
// finalize() takes the recording that runs when it is called: a startRecording()
// made while it is still under way begins a new recording and disturbs nothing.
#pragma once

#include "TessivarCore/History/RecordingMetrics.h"

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <string>
#include <vector>

namespace tessivar {

// What a finished recording yields: the joined text and the figures of its metrics.
struct RecordingResult {
    std::string text;
    int chunkCount = 0;
    double totalDurationSeconds = 0;
    RecordingMetrics metrics;
};

class RecordingSink {
public:
    virtual ~RecordingSink() = default;

    virtual QCoro::Task<void> startRecording() = 0;
    // 16 kHz mono samples; hasAudioActivity tells voice from silence.
    virtual QCoro::Task<void> appendSamples(std::vector<float> samples, bool hasAudioActivity) = 0;
    virtual QCoro::Task<RecordingResult> finalize() = 0;
    virtual QCoro::Task<void> reset() = 0;
    virtual QCoro::Task<void> logMetrics(RecordingResult result) = 0;
};

} // namespace tessivar
