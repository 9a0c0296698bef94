/*
 * Decodes one window of encoder frames greedily into tokens with their frames and confidences.
 * decodeWithTimings makes a Pass, whose run picks the first frame, primes the prediction network
 * for a new stream, runs the main loop and, on the last window, the flush. Each step gives the
 * joint model one encoder frame and the network's output for the last token; a blank moves time
 * alone, a token also moves the network on. The caller's state is written along the way, so the
 * windows of a stream must be decoded in order with the same state.
 */
#include "Orvanta/Recognition/TdtDecoderV3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "Orvanta/Foundation/ANEOptimizer.h"
#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/ArrayOperations.h"
#include "Orvanta/Recognition/EncoderFrameView.h"

namespace orvanta {
namespace {

constexpr std::int64_t decoderWidth = 640;
// Where a window starts when the previous one ended exactly at its edge: the
// overlap of streamed windows, 2 s.
constexpr int overlapStartFrame = 25;

// One decision of the joint model after its checks: the confidence lies in 0 to 1, and the jump
// counts encoder frames and is not negative.
struct JointResult {
    int token;
    float confidence;
    int jump;
};

// A NaN would pass through std::clamp and then spoil the hypothesis's whole score, which is a sum
// of these values.
float clampedConfidence(float probability)
{
    if (!std::isfinite(probability))
        return 0;
    return std::clamp(probability, 0.0f, 1.0f);
}

platform::MultiArray oneElement(platform::ArrayDataType type)
{
    return platform::MultiArray::zeros(type, { 1, 1, 1 });
}

platform::MultiArray requireOutput(
    const platform::FeatureProvider& prediction, const std::string& key, const std::string& message)
{
    auto array = prediction.array(key);
    if (!array)
        throw ASRError::processingFailed(message);
    return *array;
}

} // namespace

// One call's working objects and loop values.
class TdtDecoderV3::Pass {
public:
    // Building the view checks the encoder output, so an unreadable one throws before the state is
    // touched.
    Pass(const TdtConfig& config, const Window& window, const platform::CompiledModel& decoderModel,
        const platform::CompiledModel& jointModel, TdtDecoderState& state, std::stop_token stopToken)
        : m_config(config)
        , m_window(window)
        , m_decoderModel(decoderModel)
        , m_jointModel(jointModel)
        , m_state(state)
        , m_stopToken(stopToken)
        , m_view(window.encoderOutput, window.encoderSequenceLength)
    {
    }

    // Returns nothing when the first frame lies at or past the window's end; the state is then
    // still as the caller gave it.
    std::optional<TdtHypothesis> run()
    {
        int t = startIndex();
        const auto frames = std::min(m_window.actualAudioFrames, m_window.encoderSequenceLength);
        if (t >= frames)
            return std::nullopt;
        m_length = static_cast<int>(frames);
        makeWorkingObjects();
        // The loop works on its own token and output; finish writes the token back, while emit
        // stores each new output in the state at once.
        m_lastToken = m_state.lastToken;
        m_cached = m_state.predictorOutput;
        TdtHypothesis hypothesis;
        hypothesis.decState = m_state; // its token, output and jump as the call began
        // Both must be missing for a new stream. One whose earlier windows gave only blanks has an
        // output but no token, and goes on without being primed again.
        if (!m_state.lastToken && !m_state.predictorOutput) {
            hypothesis.decState->predictorOutput.reset();
            startStream();
        }
        // The returned t may lie past the window's end; flush starts from it and finish turns it
        // into the next window's jump.
        t = mainLoop(t, hypothesis);
        if (m_window.isLastChunk)
            flush(t, hypothesis);
        finish(t, hypothesis);
        // The result's state holds the caller's arrays, as the call left them.
        hypothesis.decState->hiddenState = m_state.hiddenState;
        hypothesis.decState->cellState = m_state.cellState;
        return hypothesis;
    }

private:
    // The first frame to decode. A jump of 3 left by the previous window and an adjustment of 25
    // give 28. A jump is negative when the previous window stopped early at its token limit, so
    // the sum is held at 0 or above.
    int startIndex() const
    {
        const int adjustment = m_window.contextFrameAdjustment;
        if (!m_state.timeJump)
            return adjustment;
        if (*m_state.timeJump == 0 && adjustment == 0)
            return overlapStartFrame;
        return std::max(0, *m_state.timeJump + adjustment);
    }

    // Sets up the buffers that every joint call of this pass shares. The joint input is filled
    // once with the two step arrays, and later steps only write new values into them.
    void makeWorkingObjects()
    {
        m_label = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1, 1 });
        m_labelLength = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
        // The network gets one label at a time, so the length stays 1.
        m_labelLength.setValue(0, 1);
        m_encoderStep = ANEOptimizer::createANEAlignedArray(
            { 1, EncoderFrameView::hiddenSize, 1 }, platform::ArrayDataType::float32);
        m_decoderStep = ANEOptimizer::createANEAlignedArray({ 1, decoderWidth, 1 }, platform::ArrayDataType::float32);
        resetData(m_encoderStep, 0);
        resetData(m_decoderStep, 0);
        m_jointInput.set("encoder_step", m_encoderStep);
        m_jointInput.set("decoder_step", m_decoderStep);
        m_jointOptions.outputBackings = { { "token_id", oneElement(platform::ArrayDataType::int32) },
            { "token_prob", oneElement(platform::ArrayDataType::float32) },
            { "duration", oneElement(platform::ArrayDataType::int32) } };
    }

    // The blank stands for "no token yet": its output from a zeroed state is what the first frames
    // are scored with.
    void startStream()
    {
        resetData(m_state.hiddenState, 0);
        resetData(m_state.cellState, 0);
        auto output = predict(m_config.blankId);
        m_state.predictorOutput = output;
        m_cached = output;
    }

    // Moves the prediction network on by one label. The state's arrays are both its input and the
    // backing for its output, so the old state is overwritten, and a second call with the same
    // label gives a different result.
    platform::MultiArray predict(int label)
    {
        m_label.setValue(0, label);
        platform::DictionaryFeatureProvider input({ { "targets", m_label }, { "target_length", m_labelLength },
            { "h_in", m_state.hiddenState }, { "c_in", m_state.cellState } });
        platform::PredictionOptions options;
        options.outputBackings = { { "h_out", m_state.hiddenState }, { "c_out", m_state.cellState } };
        auto prediction = m_decoderModel.prediction(input, options, m_stopToken);
        // Should the model return arrays other than the backings, the state takes them over here.
        m_state.update(prediction);
        return requireOutput(prediction, "decoder", "Invalid decoder output");
    }

    // The label matters only when there is no cached output, as when finish dropped it in the
    // previous window and the token alone was carried over.
    void prepareDecoderStep(int label)
    {
        const auto output = m_cached ? *m_cached : predict(label);
        populatePreparedDecoderProjection(output, m_decoderStep);
    }

    JointResult joint(std::int64_t frame)
    {
        // The destination stride comes from the array, as an aligned allocation may put gaps
        // between the values.
        m_view.copyFrame(frame, m_encoderStep.pointer<float>(), m_encoderStep.strides()[1]);
        ANEOptimizer::prefetchToNeuralEngine(m_encoderStep);
        ANEOptimizer::prefetchToNeuralEngine(m_decoderStep);
        auto prediction = m_jointModel.prediction(m_jointInput, m_jointOptions, m_stopToken);
        const auto token = requireOutput(prediction, "token_id", "Joint decision output missing token_id");
        const auto probability = requireOutput(prediction, "token_prob", "Joint decision output missing token_prob");
        const auto duration = requireOutput(prediction, "duration", "Joint decision output missing duration");
        if (token.count() != 1 || probability.count() != 1 || duration.count() != 1)
            throw ASRError::processingFailed("Joint decision returned unexpected tensor shapes");
        const int index = static_cast<int>(duration.value(0));
        // A negative bin would send time backwards and the loop round for ever.
        const int jump = std::max(0, mapDurationBin(index, m_config.durationBins));
        return { static_cast<int>(token.value(0)), clampedConfidence(static_cast<float>(probability.value(0))), jump };
    }

    // A blank with a jump of 0 would meet the same frame and the same network output again,
    // without end, so it moves at least one frame. A token may keep its 0, which lets several
    // tokens share a frame.
    JointResult jointWithBlankStep(int t)
    {
        auto result = joint(std::min(t, m_length - 1));
        if (result.token == m_config.blankId && result.jump <= 1)
            result.jump = 1;
        return result;
    }

    void emit(const JointResult& result, int frame, TdtHypothesis& hypothesis)
    {
        hypothesis.ySequence.push_back(result.token);
        // Window frames become frames of the whole audio: frame 40 in a window with offset 350 is
        // stored as 390.
        hypothesis.timestamps.push_back(frame + m_window.globalFrameOffset);
        hypothesis.tokenConfidences.push_back(result.confidence);
        hypothesis.score += result.confidence;
        m_lastToken = result.token;
        // The network moves on at once, so the next decision already depends on this token. The
        // output is kept twice: for this pass and, in the state, for the next window.
        auto output = predict(result.token);
        m_cached = output;
        m_state.predictorOutput = output;
    }

    // Each round ends in one token or leaves the loop. The result is the frame to go on from,
    // which may be past the end: a jump of 4 from frame 98 of 100 returns 102.
    int mainLoop(int t, TdtHypothesis& hypothesis)
    {
        int emitted = 0;
        int latestFrame = -1;
        int emissionsAtFrame = 0;
        while (t < m_length) {
            prepareDecoderStep(m_lastToken.value_or(m_config.blankId));
            auto result = jointWithBlankStep(t);
            int frame = t;
            t += result.jump;
            // Blanks do not change the network, so the prepared decoder step serves for the whole
            // run of them.
            while (t < m_length && result.token == m_config.blankId) {
                frame = t;
                result = jointWithBlankStep(t);
                t += result.jump;
            }
            // This holds for tokens too: at a length of 10, a token at frame 8 with a jump of 2 is
            // not emitted here, yet t stays 10.
            if (t >= m_length)
                break;
            // With the default limit of 150, the 151st token ends the loop and is not emitted; t
            // has already moved past it.
            if (++emitted > m_config.maxTokensPerChunk)
                break;
            emit(result, frame, hypothesis);
            // Counts tokens that share a frame. With the default limit of 10, the tenth at one
            // frame falls through to the forced step below, as tokens with a jump of 0 could
            // otherwise hold time still until the token limit. With a limit of 1, that step
            // follows every token.
            if (frame == latestFrame) {
                if (++emissionsAtFrame < m_config.maxSymbolsPerStep)
                    continue;
            } else if (m_config.maxSymbolsPerStep > 1) {
                latestFrame = frame;
                emissionsAtFrame = 1;
                continue;
            }
            t += 1;
            emissionsAtFrame = 0;
            latestFrame = -1;
        }
        return t;
    }

    // Asks for tokens still pending at the end of the audio, trying frames near the end in turn.
    // It stops after maxSymbolsPerStep tries or at consecutiveBlankLimit blanks in a row; a token
    // sets the blank count back to 0.
    void flush(int t, TdtHypothesis& hypothesis)
    {
        int label = m_lastToken.value_or(m_config.blankId);
        int blanks = 0;
        int flushIndex = t;
        // The view may hold more frames than the audio fills, and the flush may look at those as
        // well.
        const auto last = static_cast<int>(m_view.count()) - 1;
        for (int iteration = 0; iteration < m_config.maxSymbolsPerStep; ++iteration) {
            if (blanks >= m_config.consecutiveBlankLimit)
                break;
            prepareDecoderStep(label);
            // With 100 audio frames, 188 in the view and t at 102, a run of blanks tries frames
            // 102, 99, 98 and then 100, as flushIndex is held at the length after the first try.
            const std::array<int, 3> frames { std::min(last, flushIndex), std::min(last, m_length - 1),
                std::min(last, std::max(0, m_length - 2)) };
            auto result = joint(frames[iteration % 3]);
            if (result.token != m_config.blankId) {
                // The timestamp stays on a frame of the audio even when the decision came from one
                // past it.
                emit(result, std::min(m_length - 1, flushIndex), hypothesis);
                label = result.token;
                blanks = 0;
            } else {
                ++blanks;
            }
            flushIndex = std::min(m_length, flushIndex + std::max(1, result.jump));
        }
        m_state.predictorOutput.reset();
    }

    // Leaves the state ready for the next window, or without a jump after the last one.
    void finish(int t, TdtHypothesis& hypothesis)
    {
        m_state.lastToken = m_lastToken;
        // Without the cached output, the next window runs the network on the last token again
        // before its first decision.
        if (m_lastToken && isResettingToken(*m_lastToken))
            m_state.predictorOutput.reset();
        if (m_window.isLastChunk)
            m_state.timeJump.reset();
        else
            m_state.timeJump = t - m_length;
        hypothesis.lastToken = m_lastToken;
    }

    // These references name arguments of decodeWithTimings and its config, so a Pass must not
    // outlive that call.
    const TdtConfig& m_config;
    const Window& m_window;
    const platform::CompiledModel& m_decoderModel;
    const platform::CompiledModel& m_jointModel;
    TdtDecoderState& m_state;
    std::stop_token m_stopToken;
    EncoderFrameView m_view;
    int m_length = 0;
    std::optional<int> m_lastToken;
    // The network's output after the last token; empty makes prepareDecoderStep run the network.
    std::optional<platform::MultiArray> m_cached;
    platform::MultiArray m_label = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1, 1 });
    platform::MultiArray m_labelLength = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
    // This and the next start as m_label, which must therefore be declared before them;
    // makeWorkingObjects replaces both.
    platform::MultiArray m_encoderStep = m_label;
    platform::MultiArray m_decoderStep = m_label;
    platform::DictionaryFeatureProvider m_jointInput;
    platform::PredictionOptions m_jointOptions;
};

TdtDecoderV3::TdtDecoderV3(AppLogger logger, ASRConfig config)
    : m_logger(std::move(logger))
    , m_config(std::move(config))
{
}

TdtHypothesis TdtDecoderV3::decodeWithTimings(const Window& window, const platform::CompiledModel& decoderModel,
    const platform::CompiledModel& jointModel, TdtDecoderState& decoderState, std::stop_token stopToken)
{
    TdtHypothesis empty;
    // A window too short to decode, or one with nothing left after its first frame, still returns
    // a copy of the state.
    empty.decState = decoderState;
    if (window.encoderSequenceLength < 2)
        return empty;
    // Errors of the models pass through from here, and the state may by then be partly moved on; a
    // caller that wants to retry needs a copy from before.
    Pass pass(m_config.tdtConfig, window, decoderModel, jointModel, decoderState, stopToken);
    auto hypothesis = pass.run();
    return hypothesis ? std::move(*hypothesis) : empty;
}

// Brings the network's output, [1, 1, 640] or [1, 640, 1] with any stride that fits its buffer,
// into the fixed [1, 640, 1] step array.
void TdtDecoderV3::populatePreparedDecoderProjection(const platform::MultiArray& output, platform::MultiArray& step)
{
    const auto& shape = output.shape();
    if (shape.size() != 3)
        throw ASRError::processingFailed("Invalid decoder projection rank: " + shapeList(shape));
    if (shape[0] != 1)
        throw ASRError::processingFailed(fmt::format("Unsupported decoder batch dimension: {}", shape[0]));
    if (output.dataType() != platform::ArrayDataType::float32)
        throw ASRError::processingFailed(
            fmt::format("Unsupported decoder projection type: {}", platform::dataTypeName(output.dataType())));
    if (step.dataType() != platform::ArrayDataType::float32
        || step.shape() != platform::MultiArray::Shape { 1, decoderWidth, 1 })
        throw ASRError::processingFailed("Prepared decoder step shape mismatch: " + shapeString(step));
    int hiddenAxis = 0;
    int timeAxis = 0;
    if (shape[2] == decoderWidth) {
        hiddenAxis = 2;
        timeAxis = 1;
    } else if (shape[1] == decoderWidth) {
        hiddenAxis = 1;
        timeAxis = 2;
    } else {
        throw ASRError::processingFailed("Decoder projection hidden size mismatch: " + shapeList(shape));
    }
    if (shape[timeAxis] != 1)
        throw ASRError::processingFailed("Decoder projection time axis must be 1: " + shapeList(shape));
    const auto destinationStride = step.strides()[1];
    if (destinationStride > std::numeric_limits<std::int32_t>::max())
        throw ASRError::processingFailed("Decoder destination stride exceeds supported range");
    const auto hiddenStride = output.strides()[hiddenAxis];
    // The offset of the last value read. A stride of 2 gives 1278, so the buffer must hold 1279
    // floats, or 5116 bytes.
    const auto highest = (decoderWidth - 1) * hiddenStride;
    if (highest >= output.storageSpan()
        || static_cast<std::size_t>(highest + 1) * sizeof(float) > output.capacityBytes())
        throw ASRError::processingFailed("Decoder projection stride exceeds buffer bounds");
    const float* source = output.pointer<float>();
    float* destination = step.pointer<float>();
    if (hiddenStride == 1 && destinationStride == 1) {
        if (source != destination)
            std::memcpy(destination, source, decoderWidth * sizeof(float));
        return;
    }
    for (std::int64_t index = 0; index < decoderWidth; ++index)
        destination[index * destinationStride] = source[index * hiddenStride];
}

// The index is a place in the list, not a number of frames: with bins 0, 2, 4, index 1 means a
// jump of 2.
int TdtDecoderV3::mapDurationBin(int index, const std::vector<int>& durationBins)
{
    if (index < 0 || index >= static_cast<int>(durationBins.size()))
        throw ASRError::processingFailed(fmt::format("Duration bin index out of range: {}", index));
    return durationBins[static_cast<size_t>(index)];
}

} // namespace orvanta
