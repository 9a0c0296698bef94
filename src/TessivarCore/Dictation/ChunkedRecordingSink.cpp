#include "TessivarCore/Dictation/ChunkedRecordingSink.h"

#include <QCoroFuture>
#include <QPromise>

namespace tessivar {

ChunkedRecordingSink::ChunkedRecordingSink(std::shared_ptr<ChunkedRecordingManager> manager, MetricsLogger* metrics)
    : m_manager(std::move(manager))
    , m_metrics(metrics)
{
}

QCoro::Task<void> ChunkedRecordingSink::startRecording()
{
    m_manager->startRecording();
    co_return;
}

QCoro::Task<void> ChunkedRecordingSink::appendSamples(std::vector<float> samples, bool hasAudioActivity)
{
    m_manager->appendSamples(std::move(samples), hasAudioActivity);
    co_return;
}

QCoro::Task<RecordingResult> ChunkedRecordingSink::finalize()
{
    // The manager takes the running recording now, before the first suspension,
    // and completes it on its worker; the future carries it to this thread.
    auto promise = std::make_shared<QPromise<RecordingResult>>();
    QFuture<RecordingResult> finished = promise->future();
    promise->start();
    m_manager->finalize([promise](ChunkedRecordingManager::FinalizedRecording recording) {
        const auto totalDuration = recording.metrics.totalDuration;
        const auto chunkCount = recording.metrics.chunkCount;
        promise->addResult(
            RecordingResult { std::move(recording.text), chunkCount, totalDuration, std::move(recording.metrics) });
        promise->finish();
    });
    co_await finished;
    // A manager torn down before the end drops its promise: nothing was heard.
    if (finished.resultCount() == 0)
        co_return RecordingResult {};
    co_return finished.result();
}

QCoro::Task<void> ChunkedRecordingSink::reset()
{
    m_manager->reset();
    co_return;
}

QCoro::Task<void> ChunkedRecordingSink::logMetrics(RecordingResult result)
{
    if (!m_metrics)
        co_return;
    QFuture<void> logged = m_metrics->log(std::move(result.metrics));
    co_await logged;
}

} // namespace tessivar
