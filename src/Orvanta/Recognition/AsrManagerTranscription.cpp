// The transcription entry points of the recogniser.
#include <chrono>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/ChunkProcessor.h"
#include "Orvanta/Recognition/PerformanceMonitor.h"

namespace orvanta {
namespace {

// Neighbouring windows share at least 4 s (more where the later one starts
// in an earlier pause): each is cut at least a second from either end, which
// leaves two seconds or more in which to find a time between words.
constexpr double chunkOverlapSeconds = 4.0;

} // namespace

ASRResult AsrManager::transcribe(std::span<const float> samples, AudioSource source, std::stop_token stopToken)
{
    auto& state = decoderState(source);
    ASRResult result;
    try {
        result = transcribeWithState(samples, state, stopToken);
    } catch (...) {
        // A failed pass may have advanced the state half-way; the next
        // transcription must not start from it.
        state.reset();
        throw;
    }
    initializeDecoderState(m_microphoneDecoderState, stopToken);
    initializeDecoderState(m_systemDecoderState, stopToken);
    return result;
}

ASRResult AsrManager::transcribe(const std::filesystem::path& file, AudioSource source, std::stop_token stopToken)
{
    const auto samples = m_audioConverter->resampleAudioFile(file);
    return transcribe(std::span<const float>(samples), source, stopToken);
}

std::pair<ASRResult, std::optional<ASRPerformanceMetrics>> AsrManager::transcribeWithMetrics(
    std::span<const float> samples, PerformanceMonitor* monitor, std::stop_token stopToken)
{
    const auto transcription = [&] { return transcribe(samples, AudioSource::microphone, stopToken); };
    if (!monitor)
        return { transcription(), std::nullopt };
    const float seconds = static_cast<float>(samples.size()) / static_cast<float>(m_config.sampleRate);
    return monitor->trackSession("Transcription", seconds, transcription);
}

ASRResult AsrManager::transcribeWithState(
    std::span<const float> samples, TdtDecoderState& decoderState, std::stop_token stopToken)
{
    if (!isAvailable())
        throw ASRError(ASRError::Kind::notInitialized);
    if (static_cast<std::int64_t>(samples.size()) < ASRConstants::minimumSamples)
        throw ASRError(ASRError::Kind::invalidAudioData);
    const auto startTime = std::chrono::steady_clock::now();
    if (static_cast<std::int64_t>(samples.size()) > ASRConstants::passSamples) {
        ChunkProcessor processor(samples, AppLogger("ChunkProcessor"), 16000, chunkOverlapSeconds);
        return processor.process(*this, startTime, stopToken);
    }
    return singlePass(samples, decoderState, stopToken);
}

ASRResult AsrManager::singlePass(
    std::span<const float> samples, TdtDecoderState& decoderState, std::stop_token stopToken)
{
    const auto startTime = std::chrono::steady_clock::now();
    // One buffer serves every pass: fresh pages for 15 s of samples cost
    // more than the copy into them.
    auto& padded = m_paddedSamples;
    padded.assign(samples.begin(), samples.end());
    padded.resize(static_cast<size_t>(ASRConstants::passSamples), 0.0f);
    PassOptions options;
    options.originalLength = static_cast<std::int64_t>(samples.size());
    options.endsTranscription = true;
    auto [hypothesis, length] = executeMLInferenceWithTimings(padded, options, decoderState, stopToken);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startTime;
    auto text = convertTokensWithExistingTimings(hypothesis.ySequence, {}).text;
    auto timings = createTokenTimings(
        hypothesis.ySequence, hypothesis.timestamps, hypothesis.tokenConfidences, hypothesis.tokenDurations);
    const auto score = confidence(text, hypothesis.ySequence.size(), hypothesis.tokenConfidences);
    return { std::move(text), score, static_cast<double>(samples.size()) / static_cast<double>(m_config.sampleRate),
        elapsed.count(), std::move(timings), std::nullopt };
}

} // namespace orvanta
