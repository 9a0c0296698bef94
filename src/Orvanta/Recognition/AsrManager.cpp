/*
 * Runs a window of samples through preprocessor, encoder and token decoder, then turns the tokens
 * into text, timings and a confidence. encodeWindow builds the model inputs and yields encoder
 * frames; decodeWindow consumes them and advances the decoder state its caller hands in; the
 * conversion methods look tokens up in the installed vocabulary. initialize has to come before a
 * pass, which otherwise throws notInitialized, and cleanup undoes it. The manager holds one
 * decoder state per audio source, either made anew without a model or primed by one run of the
 * prediction network.
 */
#include "Orvanta/Recognition/AsrManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Orvanta/Foundation/MLArrayCache.h"
#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/TdtDecoderV3.h"

namespace orvanta {
namespace {

constexpr const char* wordBoundary = "\u2581";
constexpr int v2BlankId = 1024;

std::string withSpaces(std::string piece)
{
    // The mark takes three bytes in UTF-8 and the space one, hence strlen for the replaced length.
    // The search goes on just after the inserted space.
    for (auto at = piece.find(wordBoundary); at != std::string::npos; at = piece.find(wordBoundary, at + 1))
        piece.replace(at, std::strlen(wordBoundary), " ");
    return piece;
}

std::string trimmedSpacesAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // Some other character exists by now, so the backward search cannot fail. For " a b " first is
    // 1 and the last hit 3, which gives a length of 3: "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> sortedNames(const platform::FeatureProvider& provider)
{
    // Sorting keeps the error text that lists these names independent of the provider's order.
    auto names = provider.featureNames();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

AsrManager::AsrManager(ASRConfig config)
    : m_config(std::move(config))
    , m_audioConverter(std::make_unique<const AudioConverter>())
    , m_microphoneDecoderState(TdtDecoderState::makeOrStop())
    , m_systemDecoderState(TdtDecoderState::makeOrStop())
    , m_prewarm([] {
        // Runs on its own thread and touches only the shared cache, no member of the manager. As
        // m_prewarm is declared last, it starts after the other members exist and is joined before
        // they are destroyed. The first shape is the one preparePreprocessorInput requests for a
        // window of passSamples.
        sharedMLArrayCache().prewarm({ { { 1, ASRConstants::passSamples }, platform::ArrayDataType::float32 },
            { { 1 }, platform::ArrayDataType::int32 },
            { { 2, 1, ASRConstants::decoderHiddenSize }, platform::ArrayDataType::float32 } });
    })
{
}

// Defined here because the header only forward-declares AudioConverter, and unique_ptr needs the
// complete type to delete it.
AsrManager::~AsrManager() = default;

void AsrManager::initialize(AsrModels models)
{
    m_logger.info("Initializing AsrManager with provided models");
    // The members are filled from models before it is moved into m_asrModels; after the move its
    // contents could not be relied on.
    m_preprocessorModel = models.preprocessor;
    m_encoderModel = models.encoder;
    m_decoderModel = models.decoder;
    m_jointModel = models.joint;
    m_vocabulary = models.vocabulary;
    m_asrModels = std::move(models);
    m_logger.info("Token duration optimization model loaded successfully");
    m_logger.info("AsrManager initialized successfully with provided models");
}

bool AsrManager::isAvailable() const
{
    const bool networks = m_encoderModel && m_decoderModel && m_jointModel;
    return networks && (!m_asrModels || m_preprocessorModel);
}

void AsrManager::initializeDecoderState(TdtDecoderState& decoderState, std::stop_token stopToken)
{
    if (!m_decoderModel)
        throw ASRError(ASRError::Kind::notInitialized);
    // The reset comes before the state's arrays are put into the input, so nothing from an earlier
    // transcription reaches the network. If the prediction throws, the state stays as the reset
    // left it.
    decoderState.reset();
    auto targets = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1, 1 });
    auto length = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
    length.setValue(0, 1);
    platform::DictionaryFeatureProvider input({ { "targets", targets }, { "target_length", length },
        { "h_in", decoderState.hiddenState }, { "c_in", decoderState.cellState } });
    decoderState.update(m_decoderModel->prediction(input, {}, stopToken));
}

void AsrManager::resetDecoderState(std::stop_token stopToken)
{
    initializeDecoderState(m_microphoneDecoderState, stopToken);
    initializeDecoderState(m_systemDecoderState, stopToken);
}

void AsrManager::resetDecoderState(AudioSource source, std::stop_token stopToken)
{
    initializeDecoderState(decoderState(source), stopToken);
}

void AsrManager::resetState()
{
    // Runs no model, unlike resetDecoderState, so it also works when no decoder is loaded; cleanup
    // relies on that.
    m_microphoneDecoderState = TdtDecoderState::makeOrStop();
    m_systemDecoderState = TdtDecoderState::makeOrStop();
}

void AsrManager::cleanup()
{
    m_preprocessorModel.reset();
    m_encoderModel.reset();
    m_decoderModel.reset();
    m_jointModel.reset();
    // The model set holds the networks too, and the vocabulary is theirs.
    m_asrModels.reset();
    m_vocabulary.clear();
    resetState();
    m_logger.info("AsrManager resources cleaned up");
}

platform::DictionaryFeatureProvider AsrManager::preparePreprocessorInput(
    std::span<const float> samples, std::int64_t actualLength)
{
    const auto count = static_cast<std::int64_t>(samples.size());
    auto signal = sharedMLArrayCache().getArray({ 1, count }, platform::ArrayDataType::float32);
    // The copy covers all count elements, so whatever the cached array held before is overwritten.
    std::memcpy(signal.data(), samples.data(), samples.size_bytes());
    auto length = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
    // The length tells the model where the audio ends and the padding begins. For 5 s at 16 kHz in
    // a 15 s window the signal is 240000 wide and the length is 80000.
    length.setValue(0, static_cast<double>(actualLength));
    return platform::DictionaryFeatureProvider({ { "audio_signal", signal }, { "audio_length", length } });
}

platform::DictionaryFeatureProvider AsrManager::prepareEncoderInput(
    const platform::DictionaryFeatureProvider& preprocessorOutput,
    const platform::DictionaryFeatureProvider& originalInput) const
{
    // The encoder's own description decides what it is fed. If the preprocessor supplies every
    // named input, its output is passed on whole.
    const auto& inputs = m_encoderModel->modelDescription().inputs;
    if (std::all_of(inputs.begin(), inputs.end(),
            [&](const auto& input) { return preprocessorOutput.featureValue(input.name).has_value(); }))
        return preprocessorOutput;
    // Otherwise each input is looked up in the preprocessor's output first and only then among the
    // raw signal and length, so a processed feature wins over a raw one of the same name.
    platform::DictionaryFeatureProvider features;
    for (const auto& input : inputs) {
        auto value = preprocessorOutput.featureValue(input.name);
        if (!value)
            value = originalInput.featureValue(input.name);
        if (!value)
            throw ASRError::processingFailed(
                fmt::format("Missing required encoder input: {}. Available inputs: {}, fallback inputs: {}", input.name,
                    fmt::join(sortedNames(preprocessorOutput), ", "), fmt::join(sortedNames(originalInput), ", ")));
        features.set(input.name, *value);
    }
    return features;
}

AsrManager::InferenceResult AsrManager::executeMLInferenceWithTimings(std::span<const float> paddedSamples,
    const PassOptions& options, TdtDecoderState& decoderState, std::stop_token stopToken)
{
    const auto window = encodeWindow(paddedSamples, options, stopToken);
    auto hypothesis = decodeWindow(window, options, decoderState, stopToken);
    return { std::move(hypothesis), window.encoderSequenceLength };
}

AsrManager::EncodedWindow AsrManager::encodeWindow(
    std::span<const float> paddedSamples, const PassOptions& options, std::stop_token stopToken)
{
    const auto padded = static_cast<std::int64_t>(paddedSamples.size());
    const auto input = preparePreprocessorInput(paddedSamples, options.originalLength.value_or(padded));
    // Also checks the two networks that only decodeWindow runs, so no encoder time is spent on a
    // window that could not be decoded.
    if (!m_preprocessorModel || !m_encoderModel || !m_decoderModel || !m_jointModel)
        throw ASRError(ASRError::Kind::notInitialized);
    const auto features = m_preprocessorModel->prediction(input, {}, stopToken);
    platform::PredictionOptions encoderOptions;
    // Both conditions must hold: giving the memory back after a middle window would make the next
    // encoder run pay for fresh pages.
    encoderOptions.releaseWorkingMemory = m_releasesWorkingMemory && options.endsTranscription;
    const auto encoded = m_encoderModel->prediction(prepareEncoderInput(features, input), encoderOptions, stopToken);
    const auto encoderOutput = encoded.array("encoder");
    if (!encoderOutput)
        throw ASRError::processingFailed("Invalid encoder output");
    const auto encoderLength = encoded.array("encoder_length");
    if (!encoderLength)
        throw ASRError::processingFailed("Invalid encoder output length");
    // Two counts leave here: the length the encoder reports, and the frames that hold real audio.
    // The second comes from the caller or is worked out from the unpadded length.
    return { *encoderOutput, static_cast<std::int64_t>(encoderLength->value(0)),
        options.actualAudioFrames.value_or(
            ASRConstants::calculateEncoderFrames(options.originalLength.value_or(padded))) };
}

TdtHypothesis AsrManager::decodeWindow(
    const EncodedWindow& window, const PassOptions& options, TdtDecoderState& decoderState, std::stop_token stopToken)
{
    if (!m_decoderModel || !m_jointModel)
        throw ASRError(ASRError::Kind::notInitialized);
    // A copy, so the blank id and token cap set below last for this window only and the cap does
    // not grow from call to call.
    auto decoderConfig = m_config;
    if (m_asrModels && m_asrModels->version == AsrModelVersion::v2)
        decoderConfig.tdtConfig.blankId = v2BlankId;
    // The cap on tokens is made for one pass of 15 s; a longer window of the
    // chunker may hold as many tokens a second.
    const auto passFrames = ASRConstants::calculateEncoderFrames(ASRConstants::passSamples);
    // Rounds up, with at least one pass. Were passFrames 188, then 188 frames would give 1 pass,
    // 189 would give 2, and 0 would still give 1.
    const auto passes = std::max<std::int64_t>(1, (window.actualAudioFrames + passFrames - 1) / passFrames);
    decoderConfig.tdtConfig.maxTokensPerChunk *= static_cast<int>(passes);
    // The decoder is built anew for each window; what carries over to the next one is in
    // decoderState, which it receives by reference.
    TdtDecoderV3 decoder(AppLogger("TDT"), decoderConfig);
    const TdtDecoderV3::Window frames { window.encoderOutput, window.encoderSequenceLength, window.actualAudioFrames,
        options.contextFrameAdjustment, options.isLastChunk, options.globalFrameOffset };
    return decoder.decodeWithTimings(frames, *m_decoderModel, *m_jointModel, decoderState, stopToken);
}

AsrManager::TextAndTimings AsrManager::convertTokensWithExistingTimings(
    const std::vector<int>& tokens, const std::vector<TokenTiming>& timings) const
{
    TextAndTimings result;
    std::string joined;
    for (size_t position = 0; position < tokens.size(); ++position) {
        auto found = m_vocabulary.find(tokens[position]);
        // Unknown ids and empty pieces add neither text nor a timing. Timings are still matched by
        // the token's original position, so a skipped token does not shift the later ones.
        if (found == m_vocabulary.end() || found->second.empty())
            continue;
        joined += found->second;
        // With fewer timings than tokens the rest contribute text only; singlePass passes none and
        // takes just the text.
        if (position < timings.size()) {
            const auto& timing = timings[position];
            result.timings.push_back(
                { withSpaces(found->second), tokens[position], timing.startTime, timing.endTime, timing.confidence });
        }
    }
    // Trimming drops the space that a leading boundary mark turns into, while the pieces in the
    // timings keep theirs.
    result.text = trimmedSpacesAndTabs(withSpaces(joined));
    return result;
}

std::vector<TokenTiming> AsrManager::createTokenTimings(const std::vector<int>& tokens,
    const std::vector<int>& timestamps, const std::vector<float>& confidences,
    const std::vector<int>& tokenDurations) const
{
    // Entries are paired by index, so lists of unequal length yield no timings at all.
    if (tokens.empty() || timestamps.size() != tokens.size() || confidences.size() != tokens.size())
        return {};
    struct Record {
        int token;
        int frame;
        float confidence;
        int duration;
    };
    const bool haveDurations = !tokenDurations.empty();
    std::vector<Record> records;
    // Durations may be fewer than tokens: 5 tokens with 3 durations give 3 records.
    const auto count = haveDurations ? std::min(tokens.size(), tokenDurations.size()) : tokens.size();
    for (size_t index = 0; index < count; ++index)
        records.push_back(
            { tokens[index], timestamps[index], confidences[index], haveDurations ? tokenDurations[index] : 0 });
    // Stable, so tokens emitted on the same frame keep the order in which they were decoded.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });

    constexpr double frameSeconds = ASRConstants::secondsPerEncoderFrame;
    std::vector<TokenTiming> timings;
    for (size_t index = 0; index < records.size(); ++index) {
        const auto& record = records[index];
        const double start = record.frame * frameSeconds;
        // The end is chosen by what is known. A token at frame 10 with duration 3 ends at frame
        // 13. Without a positive duration it lasts until the next token, say frame 14, but at
        // least one frame; the last token gets just that one frame and ends at 11.
        double end = start + frameSeconds;
        if (haveDurations && record.duration > 0)
            end = start + std::max(record.duration * frameSeconds, frameSeconds);
        else if (index + 1 < records.size())
            end = std::max(end, records[index + 1].frame * frameSeconds);
        // Whichever branch set it, the end stays at least a millisecond after the start.
        end = std::max(end, start + 0.001);
        auto found = m_vocabulary.find(record.token);
        // An unknown id still gets an entry, such as "token_57", so there is one timing per
        // record.
        auto piece = found == m_vocabulary.end() ? "token_" + std::to_string(record.token) : found->second;
        timings.push_back({ withSpaces(piece), record.token, start, end, record.confidence });
    }
    return timings;
}

float AsrManager::confidence(
    const std::string& text, std::size_t tokenCount, const std::vector<float>& confidences) const
{
    // Text that is empty or only white space gets the lowest score the clamp below allows.
    if (text.find_first_not_of(" \t\n\r\v\f") == std::string::npos)
        return 0.1f;
    if (confidences.empty() || confidences.size() != tokenCount) {
        m_logger.warning("Expected token confidences but got none - this should not happen");
        return 0.5f;
    }
    float sum = 0;
    for (float value : confidences)
        sum += value;
    // The mean of the token confidences, held in range: 0.9 and 0.7 give 0.8, while a mean of 0.05
    // is raised to 0.1. The check above rules out a zero tokenCount.
    return std::clamp(sum / static_cast<float>(tokenCount), 0.1f, 1.0f);
}

} // namespace orvanta
