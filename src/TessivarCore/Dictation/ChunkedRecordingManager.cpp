#include "TessivarCore/Dictation/ChunkedRecordingManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "Platform/Base/Log.h"
#include "Platform/Base/UnicodeText.h"
#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

constexpr std::size_t overlapWindowWords = 15;
constexpr std::size_t minimumOverlapWords = 2;

const platform::Logger logger = coreLogger("ChunkedRecordingManager", "[ChunkedRecordingManager] ");

double seconds(std::chrono::nanoseconds duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

// The state of one recording. Guarded by the manager's mutex.
struct ChunkedRecordingManager::Recording {
    std::vector<float> currentChunkBuffer;
    std::optional<platform::Clock::TimePoint> currentChunkStartTime;
    std::optional<platform::Clock::TimePoint> lastAudioActivityTime;
    std::optional<platform::Clock::TimePoint> recordingStartTime;
    std::vector<float> overlapBuffer;
    std::vector<ChunkResult> completedChunks;
    std::vector<double> chunkDurations;
    std::vector<double> transcriptionTimes;
    std::vector<std::string> errorMessages;
    std::int64_t chunksCut = 0;
    bool finalizeRequested = false;
    bool abandoned = false; // left before it was finalised: its results are not wanted

    void leave()
    {
        if (!finalizeRequested)
            abandoned = true;
    }
};

// One unit of the worker: a chunk to transcribe, or the end of a recording.
struct ChunkedRecordingManager::Job {
    std::shared_ptr<Recording> recording;
    std::int64_t chunkIndex = 0;
    std::vector<float> samples;
    Completion completion; // set for the end of a recording
};

ChunkedRecordingManager::ChunkedRecordingManager(std::shared_ptr<const platform::Clock> clock)
    : m_clock(std::move(clock))
    , m_current(std::make_shared<Recording>())
{
}

ChunkedRecordingManager::~ChunkedRecordingManager() = default;

void ChunkedRecordingManager::configure(std::weak_ptr<ChunkTranscriber> transcriber)
{
    std::lock_guard lock(m_mutex);
    m_transcriber = std::move(transcriber);
}

void ChunkedRecordingManager::startRecording()
{
    {
        std::lock_guard lock(m_mutex);
        m_current->leave();
        m_current = std::make_shared<Recording>();
        const auto now = m_clock->now();
        m_current->recordingStartTime = now;
        m_current->currentChunkStartTime = now;
        m_current->lastAudioActivityTime = now;
    }
    logger.info("Started new recording session");
}

void ChunkedRecordingManager::appendSamples(std::vector<float> samples, bool hasAudioActivity)
{
    std::lock_guard lock(m_mutex);
    auto& recording = *m_current;
    recording.currentChunkBuffer.insert(recording.currentChunkBuffer.end(), samples.begin(), samples.end());
    if (hasAudioActivity)
        recording.lastAudioActivityTime = m_clock->now();
    if (shouldFinalizeChunk(recording))
        finalizeCurrentChunk(m_current);
}

void ChunkedRecordingManager::forceChunkBoundary()
{
    std::lock_guard lock(m_mutex);
    if (!m_current->currentChunkBuffer.empty())
        finalizeCurrentChunk(m_current);
}

void ChunkedRecordingManager::finalize(Completion completion)
{
    logger.info("Finalizing recording...");
    std::lock_guard lock(m_mutex);
    if (!m_current->currentChunkBuffer.empty())
        finalizeCurrentChunk(m_current);
    m_current->finalizeRequested = true;
    enqueue(Job { m_current, 0, {}, std::move(completion) });
}

void ChunkedRecordingManager::reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_current->leave();
        m_current = std::make_shared<Recording>();
    }
    logger.info("Reset complete");
}

std::size_t ChunkedRecordingManager::getCurrentBufferSize() const
{
    std::lock_guard lock(m_mutex);
    return m_current->currentChunkBuffer.size();
}

double ChunkedRecordingManager::getCurrentChunkDuration() const
{
    std::lock_guard lock(m_mutex);
    if (!m_current->currentChunkStartTime)
        return 0;
    return platform::secondsBetween(*m_current->currentChunkStartTime, m_clock->now());
}

bool ChunkedRecordingManager::shouldFinalizeChunk(const Recording& recording) const
{
    if (!recording.currentChunkStartTime)
        return false;
    const auto now = m_clock->now();
    const auto elapsed = now - *recording.currentChunkStartTime;
    if (elapsed >= maxChunkDuration) {
        logger.info(fmt::format("Chunk hit max duration ({}s), finalizing", maxChunkDuration.count()));
        return true;
    }
    if (elapsed < minChunkDuration || elapsed < targetChunkDuration || !recording.lastAudioActivityTime)
        return false;
    if (now - *recording.lastAudioActivityTime < silenceThresholdForChunk)
        return false;
    logger.info(fmt::format("Natural silence boundary detected after {:.1f}s", seconds(elapsed)));
    return true;
}

// Cuts the chunk and queues its transcription; the caller holds the mutex.
void ChunkedRecordingManager::finalizeCurrentChunk(const std::shared_ptr<Recording>& recording)
{
    const auto now = m_clock->now();
    const std::int64_t index = recording->chunksCut++;
    const double duration
        = recording->currentChunkStartTime ? platform::secondsBetween(*recording->currentChunkStartTime, now) : 0.0;
    auto& buffer = recording->currentChunkBuffer;
    logger.info(fmt::format("Finalizing chunk {} ({:.1f}s, {} samples)", index, duration, buffer.size()));

    std::vector<float> chunk;
    chunk.reserve(recording->overlapBuffer.size() + buffer.size());
    if (!recording->overlapBuffer.empty()) {
        chunk = recording->overlapBuffer;
        logger.info(fmt::format("Prepended {} overlap samples", recording->overlapBuffer.size()));
    }
    chunk.insert(chunk.end(), buffer.begin(), buffer.end());

    const std::size_t keep = std::min(buffer.size(), overlapSamples);
    recording->overlapBuffer.assign(buffer.end() - static_cast<std::ptrdiff_t>(keep), buffer.end());
    recording->chunkDurations.push_back(duration);
    buffer.clear();
    recording->currentChunkStartTime = now;
    enqueue(Job { recording, index, std::move(chunk), nullptr });
}

// Called with the mutex held; the job runs on the worker after every job queued before it.
void ChunkedRecordingManager::enqueue(Job job)
{
    m_worker.submit([this, job = std::move(job)]() mutable { run(job); });
}

void ChunkedRecordingManager::run(Job& job)
{
    std::unique_lock lock(m_mutex);
    if (job.completion) {
        auto finished = finishRecording(*job.recording);
        lock.unlock();
        job.completion(std::move(finished));
        return;
    }
    if (job.recording->abandoned)
        return;
    lock.unlock();
    const auto started = m_clock->now();
    auto result = transcribeChunk(job.samples, job.chunkIndex);
    const double elapsed = platform::secondsBetween(started, m_clock->now());
    lock.lock();
    job.recording->completedChunks.push_back(result);
    job.recording->transcriptionTimes.push_back(elapsed);
    if (result.hadError)
        job.recording->errorMessages.push_back(fmt::format("Chunk {} failed", result.index));
}

ChunkedRecordingManager::ChunkResult ChunkedRecordingManager::transcribeChunk(
    const std::vector<float>& samples, std::int64_t chunkIndex)
{
    const double duration = static_cast<double>(samples.size()) / sampleRate;
    auto transcriber = [this] {
        std::lock_guard lock(m_mutex);
        return m_transcriber.lock();
    }();
    if (!transcriber) {
        logger.info(fmt::format("❌ ASR manager not available for chunk {}", chunkIndex));
        return { chunkIndex, failedChunkPlaceholder, duration, true };
    }
    // The recogniser needs a second of audio; a shorter dictation is padded with silence.
    std::vector<float> padded;
    std::span<const float> audio = samples;
    if (samples.size() < minimumTranscribedSamples) {
        padded = samples;
        padded.resize(minimumTranscribedSamples, 0.0f);
        audio = padded;
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            auto text = platform::trimmed(transcriber->transcribe(audio));
            logger.info(fmt::format("✅ Chunk {} transcribed: {}...", chunkIndex,
                platform::privateText(platform::characterPrefix(text, 50))));
            return { chunkIndex, text, duration, false };
        } catch (const std::exception& error) {
            logger.info(
                fmt::format("⚠️ Chunk {} transcription attempt {} failed: {}", chunkIndex, attempt, error.what()));
        }
        if (attempt == 1)
            m_clock->sleepFor(retryPause);
    }
    logger.info(fmt::format("❌ Chunk {} transcription failed after 2 attempts", chunkIndex));
    return { chunkIndex, failedChunkPlaceholder, duration, true };
}

// Joins a recording whose every chunk is transcribed; the caller holds the mutex.
ChunkedRecordingManager::FinalizedRecording ChunkedRecordingManager::finishRecording(Recording& recording)
{
    RecordingMetrics metrics;
    if (recording.recordingStartTime) {
        metrics.totalDuration = platform::secondsBetween(*recording.recordingStartTime, m_clock->now());
    } else {
        for (double duration : recording.chunkDurations)
            metrics.totalDuration += duration;
    }
    auto chunks = recording.completedChunks;
    std::stable_sort(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::vector<std::string> texts;
    texts.reserve(chunks.size());
    for (const auto& chunk : chunks)
        texts.push_back(chunk.text);
    FinalizedRecording finished;
    finished.text = deduplicateBoundaries(texts);
    metrics.id = Uuid::random();
    metrics.timestamp = m_clock->wallNow();
    metrics.chunkCount = static_cast<int>(chunks.size());
    metrics.chunkDurations = recording.chunkDurations;
    metrics.transcriptionTimes = recording.transcriptionTimes;
    metrics.finalTextLength = static_cast<int>(platform::characterCount(finished.text));
    metrics.hadErrors = std::any_of(chunks.begin(), chunks.end(), [](const auto& chunk) { return chunk.hadError; });
    metrics.errorMessages = recording.errorMessages;
    finished.metrics = std::move(metrics);
    logger.info(
        fmt::format("Finalized: {} chunks, {} chars", finished.metrics.chunkCount, finished.metrics.finalTextLength));
    return finished;
}

std::string ChunkedRecordingManager::deduplicateBoundaries(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return "";
    if (texts.size() == 1)
        return texts.front();
    std::string result = texts.front();
    for (size_t index = 1; index < texts.size(); ++index) {
        const auto& text = texts[index];
        if (text.empty())
            continue;
        if (text == failedChunkPlaceholder) {
            result += " " + text;
            continue;
        }
        auto overlap = findOverlap(result, text);
        if (!overlap) {
            result += " " + text;
            continue;
        }
        auto words = platform::splitAtSpaces(text);
        words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(overlap->size()));
        if (!words.empty())
            result += " " + fmt::format("{}", fmt::join(words, " "));
        logger.info(fmt::format("Deduplicated {} words at boundary", overlap->size()));
    }
    return platform::trimmed(result);
}

std::optional<std::vector<std::string>> ChunkedRecordingManager::findOverlap(
    const std::string& previous, const std::string& next)
{
    auto lowerWords = [](const std::string& text) {
        auto words = platform::splitAtSpaces(text);
        for (auto& word : words)
            word = platform::lowercased(word);
        return words;
    };
    auto before = lowerWords(previous);
    auto after = lowerWords(next);
    if (before.size() > overlapWindowWords)
        before.erase(before.begin(), before.end() - overlapWindowWords);
    if (after.size() > overlapWindowWords)
        after.resize(overlapWindowWords);
    const size_t longest = std::min(before.size(), after.size());
    for (size_t length = longest; length >= minimumOverlapWords; --length) {
        if (std::equal(before.end() - static_cast<std::ptrdiff_t>(length), before.end(), after.begin()))
            return std::vector<std::string>(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return std::nullopt;
}

} // namespace tessivar
