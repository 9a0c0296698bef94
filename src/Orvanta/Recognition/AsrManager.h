// The recogniser: 16 kHz mono samples become an ASRResult through four
// models in a fixed chain (preprocessor, encoder, then the prediction and
// joint networks under the greedy decoder). It keeps one decoder state per
// audio source. Not thread-safe: one operation at a time; the application
// runs it on a worker, never on the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/ASRConfig.h"
#include "Orvanta/Recognition/ASRResult.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Orvanta/Recognition/AudioSource.h"
#include "Orvanta/Recognition/TdtDecoderState.h"
#include "Orvanta/Recognition/TdtHypothesis.h"

namespace orvanta {

class AudioConverter;
class PerformanceMonitor;

class AsrManager {
public:
    explicit AsrManager(ASRConfig config = ASRConfig::defaults());
    ~AsrManager();
    AsrManager(const AsrManager&) = delete;
    AsrManager& operator=(const AsrManager&) = delete;

    const ASRConfig& config() const { return m_config; }
    const AppLogger& logger() const { return m_logger; }

    // Installs a model set; runs no model and leaves the states alone.
    void initialize(AsrModels models);
    bool isAvailable() const;

    // Transcribes samples; audio over 15 s goes through the chunker. Every
    // call starts from a clean decoder state, whether the previous one
    // succeeded or failed. Throws ASRError or the models' errors.
    ASRResult transcribe(
        std::span<const float> samples, AudioSource source = AudioSource::system, std::stop_token stopToken = {});
    // Reads and converts an audio file to 16 kHz mono first; the converter's
    // and the file's errors pass through.
    ASRResult transcribe(
        const std::filesystem::path& file, AudioSource source = AudioSource::system, std::stop_token stopToken = {});

    // Transcribes with source microphone; with a monitor, under its timing,
    // returning the record it made.
    std::pair<ASRResult, std::optional<ASRPerformanceMetrics>> transcribeWithMetrics(
        std::span<const float> samples, PerformanceMonitor* monitor, std::stop_token stopToken = {});

    ASRResult transcribeWithState(
        std::span<const float> samples, TdtDecoderState& decoderState, std::stop_token stopToken = {});

    // Resets the state and runs the prediction network once on token 0.
    void initializeDecoderState(TdtDecoderState& decoderState, std::stop_token stopToken = {});
    void resetDecoderState(std::stop_token stopToken = {});
    void resetDecoderState(AudioSource source, std::stop_token stopToken = {});
    void resetState();
    // Lets go of the models and the vocabulary; initialize() makes it usable again.
    void cleanup();

    // Between transcriptions the encoder keeps the memory it worked in (tens
    // of megabytes), so that the next one starts on pages already there. A
    // program that transcribes now and then hands it back after each
    // transcription instead: idle, it holds little more than the weights, and
    // its next transcription pays some milliseconds for fresh pages.
    void setReleasesWorkingMemory(bool releases) { m_releasesWorkingMemory = releases; }

    TdtDecoderState& decoderState(AudioSource source)
    {
        return source == AudioSource::microphone ? m_microphoneDecoderState : m_systemDecoderState;
    }

    struct InferenceResult {
        TdtHypothesis hypothesis;
        std::int64_t encoderSequenceLength;
    };

    struct PassOptions {
        std::optional<std::int64_t> originalLength;
        std::optional<std::int64_t> actualAudioFrames;
        int contextFrameAdjustment = 0;
        bool isLastChunk = false;
        int globalFrameOffset = 0;
        bool endsTranscription = false; // no encoder run follows this one
    };

    // One padded pass: preprocessor, encoder, decoder.
    InferenceResult executeMLInferenceWithTimings(std::span<const float> paddedSamples, const PassOptions& options,
        TdtDecoderState& decoderState, std::stop_token stopToken = {});

    // The pass in its two halves, so that one window can be encoded while
    // the previous one decodes: the preprocessor and encoder touch only
    // their own models, the decoder only the prediction and joint networks.
    struct EncodedWindow {
        platform::MultiArray encoderOutput; // [1, 1024, frames]
        std::int64_t encoderSequenceLength;
        std::int64_t actualAudioFrames;
    };
    EncodedWindow encodeWindow(
        std::span<const float> paddedSamples, const PassOptions& options, std::stop_token stopToken = {});
    TdtHypothesis decodeWindow(const EncodedWindow& window, const PassOptions& options, TdtDecoderState& decoderState,
        std::stop_token stopToken = {});

    struct TextAndTimings {
        std::string text;
        std::vector<TokenTiming> timings;
    };
    TextAndTimings convertTokensWithExistingTimings(
        const std::vector<int>& tokens, const std::vector<TokenTiming>& timings) const;
    std::vector<TokenTiming> createTokenTimings(const std::vector<int>& tokens, const std::vector<int>& timestamps,
        const std::vector<float>& confidences, const std::vector<int>& tokenDurations) const;
    float confidence(const std::string& text, std::size_t tokenCount, const std::vector<float>& confidences) const;

    // One streamed window, carrying the source's state to the next window.
    struct StreamingChunk {
        std::vector<int> tokens;
        std::vector<int> timestamps;
        std::vector<float> confidences;
        std::int64_t encoderSequenceLength;
    };
    StreamingChunk transcribeStreamingChunk(std::span<const float> samples, AudioSource source,
        const std::vector<int>& previousTokens, std::stop_token stopToken = {});

    struct Deduplicated {
        std::vector<int> deduped;
        std::size_t removedCount;
    };
    Deduplicated removeDuplicateTokenSequence(
        const std::vector<int>& previous, const std::vector<int>& current, std::size_t maxOverlap) const;

    const Vocabulary& vocabulary() const { return m_vocabulary; }

private:
    platform::DictionaryFeatureProvider preparePreprocessorInput(
        std::span<const float> samples, std::int64_t actualLength);
    platform::DictionaryFeatureProvider prepareEncoderInput(
        const platform::DictionaryFeatureProvider& preprocessorOutput,
        const platform::DictionaryFeatureProvider& originalInput) const;
    ASRResult singlePass(std::span<const float> samples, TdtDecoderState& decoderState, std::stop_token stopToken);

    AppLogger m_logger { "ASR" };
    ASRConfig m_config;
    // Behind a pointer so that users of the recogniser do not see the audio
    // formats of the platform layer.
    std::unique_ptr<const AudioConverter> m_audioConverter;
    std::shared_ptr<platform::CompiledModel> m_preprocessorModel;
    std::shared_ptr<platform::CompiledModel> m_encoderModel;
    std::shared_ptr<platform::CompiledModel> m_decoderModel;
    std::shared_ptr<platform::CompiledModel> m_jointModel;
    std::optional<AsrModels> m_asrModels;
    Vocabulary m_vocabulary;
    TdtDecoderState m_microphoneDecoderState;
    TdtDecoderState m_systemDecoderState;
    std::vector<float> m_paddedSamples; // the samples of a single pass, zeros after the audio
    bool m_releasesWorkingMemory = false;
    std::jthread m_prewarm;
};

} // namespace orvanta
