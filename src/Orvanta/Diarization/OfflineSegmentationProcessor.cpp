/*
 * Cuts a recording into evenly spaced windows, runs a segmentation model over them in batches and
 * turns each frame's class scores into log-probabilities and local speaker weights. process()
 * checks its input and starts one SegmentationRun, whose run() warms the model up and then hands
 * window starts to runBatch(). Scores pass through timedPrediction(), decodeWindow() and
 * decodeFrame() into m_output, while m_statistics gathers times and frame counts and the handler
 * may receive each chunk. The stop token is checked between these steps.
 */
#include "Orvanta/Diarization/OfflineSegmentationProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/SegmentationScores.h"
#include "Orvanta/Diarization/SegmentationStatistics.h"
#include "Orvanta/Diarization/SegmentationWindowReader.h"
#include "Orvanta/Foundation/VDSPOperations.h"
#include "Orvanta/Foundation/ZeroCopyDiarizerFeatureProvider.h"
#include "Platform/Inference/ModelError.h"

namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;
using platform::ArrayDataType;
using platform::MultiArray;

constexpr int localSpeakers = OfflineSegmentationProcessor::localSpeakers;

void emitProfileLog(const std::string& message)
{
    std::fprintf(stderr, "[Profiling] %s\n", message.c_str());
}

void checkCancellation(const std::stop_token& stopToken)
{
    if (stopToken.stop_requested())
        throw OfflineDiarizationError::cancelled();
}

// One frame decoded: its log-probabilities and the local speakers' weights.
struct DecodedFrame {
    std::vector<float> logProbabilities;
    std::vector<float> speakerWeights;
};

// The index of the largest score; ties keep the lower index.
std::size_t winningClass(std::span<const float> scores)
{
    std::size_t winner = 0;
    // NaN and minus infinity never compare greater than this, so a row of nothing else, or an
    // empty row, gives class 0.
    float best = std::numeric_limits<float>::lowest();
    for (std::size_t index = 0; index < scores.size(); ++index) {
        if (scores[index] > best) {
            best = scores[index];
            winner = index;
        }
    }
    return winner;
}

SegmentationOutput emptyOutput()
{
    // The speaker count is set here because decoding a window fills in the other fields but not
    // this one.
    SegmentationOutput output;
    output.numSpeakers = localSpeakers;
    return output;
}

// One run of the processor over one source: its windows, its batches, its
// statistics and what it has decoded so far.
class SegmentationRun {
public:
    SegmentationRun(const AppLogger& logger, ANEMemoryOptimizer& pool, const StreamingAudioSampleSource& source,
        const platform::CompiledModel& model, const OfflineDiarizerConfig& config,
        const SegmentationChunkHandler& handler, std::stop_token stopToken)
        : m_logger(logger)
        , m_pool(pool)
        , m_model(model)
        , m_config(config)
        , m_handler(handler)
        , m_handlerActive(static_cast<bool>(handler))
        , m_stopToken(std::move(stopToken))
        , m_totalSamples(source.sampleCount())
        , m_windowSamples(config.samplesPerWindow())
        , m_step(config.samplesPerStep())
        , m_reader(source, m_windowSamples, m_step)
        , m_statistics(config.segmentation.speechOnsetThreshold)
    {
    }

    // Call it once: the result is moved out of m_output on return.
    SegmentationOutput run()
    {
        m_logger.debug(fmt::format("Offline segmentation: chunkSize={}, stepSize={}, totalSamples={}", m_windowSamples,
            m_step, m_totalSamples));
        warmUp();
        // warmUp() only logs the exceptions it catches, so a stop requested during the warm-up has
        // to be looked for here.
        checkCancellation(m_stopToken);
        // Each pass covers maximumBatch steps and the inner loop lists the starts within them, so
        // no window is skipped or repeated. With a step of 32000 and 100000 samples the starts are
        // 0, 32000, 64000 and 96000; the last windows may reach past the end of the source.
        for (std::int64_t first = 0; first < m_totalSamples; first += m_step * maximumBatch) {
            std::vector<std::int64_t> starts;
            for (std::int64_t start = first;
                 start < m_totalSamples && static_cast<std::int64_t>(starts.size()) < maximumBatch; start += m_step)
                starts.push_back(start);
            runBatch(starts);
            checkCancellation(m_stopToken);
        }
        if (m_output.numChunks == 0)
            throw OfflineDiarizationError::processingFailed("Segmentation produced no analysis windows");
        logSummary();
        return std::move(m_output);
    }

private:
    static constexpr std::int64_t maximumBatch = OfflineSegmentationProcessor::maximumBatchSize;

    MultiArray batchArray(std::size_t windows)
    {
        // The key carries both the window count and the window length, so a shorter last batch or
        // a single window asks for a buffer of its own shape.
        return m_pool.getPooledBuffer(fmt::format("offline_segmentation_audio_{}_{}", windows, m_windowSamples),
            { static_cast<std::int64_t>(windows), 1, m_windowSamples }, ArrayDataType::float32);
    }

    // The samples of window row of a pooled batch, whose rows may be padded.
    static float* windowRow(const MultiArray& batch, std::size_t row)
    {
        return batch.pointer<float>() + static_cast<std::int64_t>(row) * batch.strides()[0];
    }

    platform::DictionaryFeatureProvider predict(const MultiArray& audio)
    {
        const ZeroCopyDiarizerFeatureProvider input({ { "audio", audio } });
        try {
            return m_model.prediction(input, {}, m_stopToken);
        } catch (const platform::ModelError& error) {
            // A stop noticed inside the model is turned into this module's cancelled error; other
            // model errors pass on unchanged.
            if (error.kind() == platform::ModelError::Kind::cancelled)
                throw OfflineDiarizationError::cancelled();
            throw;
        }
    }

    // One prediction on a silent window, so that the first batch's time is not
    // the model's start-up; a failure here is only noted.
    void warmUp()
    {
        try {
            auto silence = m_pool.getPooledBuffer(fmt::format("offline_segmentation_warmup_{}", m_windowSamples),
                { 1, 1, m_windowSamples }, ArrayDataType::float32);
            // Zeroed here so that the window is silent whatever the pooled buffer held.
            std::fill_n(silence.pointer<float>(), m_windowSamples, 0.0f);
            predict(silence);
        } catch (const std::exception& error) {
            m_logger.debug(fmt::format("Segmentation warmup skipped due to error: {}", error.what()));
        }
    }

    void runBatch(const std::vector<std::int64_t>& starts)
    {
        auto audio = batchArray(starts.size());
        const auto prepareStart = Clock::now();
        for (std::size_t index = 0; index < starts.size(); ++index) {
            const auto window = m_reader.fill(starts[index]);
            // Copied before the next fill(), so nothing here depends on a window outliving that
            // call. The window must be no longer than the row.
            std::copy(window.begin(), window.end(), windowRow(audio, index));
        }
        m_statistics.addPrepareTime(Clock::now() - prepareStart);
        m_statistics.addWindows(static_cast<std::int64_t>(starts.size()));
        checkCancellation(m_stopToken);
        const auto scores = timedPrediction(audio);
        // The smaller count guards both sides: rows beyond the given starts are ignored, and
        // starts without a row run singly. With three starts and one answered window, row 0 is
        // decoded here and rows 1 and 2 go to runSingleWindow(), which keeps the chunks in time
        // order.
        const auto answered = std::min<std::size_t>(starts.size(), static_cast<std::size_t>(scores.windows()));
        for (std::size_t index = 0; index < answered; ++index)
            decodeWindow(scores, static_cast<std::int64_t>(index), starts[index]);
        // A model that answers for fewer windows than it was given (one that
        // gives a two-dimensional output, say) hears the others one at a time.
        for (std::size_t index = answered; index < starts.size(); ++index)
            runSingleWindow(audio, index, starts[index]);
    }

    void runSingleWindow(const MultiArray& batch, std::size_t row, std::int64_t start)
    {
        auto single = batchArray(1);
        std::copy_n(windowRow(batch, row), m_windowSamples, windowRow(single, 0));
        checkCancellation(m_stopToken);
        decodeWindow(timedPrediction(single), 0, start);
    }

    SegmentationScores timedPrediction(const MultiArray& audio)
    {
        const auto predictionStart = Clock::now();
        auto prediction = predict(audio);
        m_statistics.addPredictionTime(Clock::now() - predictionStart);
        auto scores = SegmentationScores::from(prediction);
        // Surplus classes are logged but do not end the run; decodeFrame() keeps their
        // log-probabilities and leaves them out of the speaker weights.
        if (static_cast<std::size_t>(scores.classes()) > OfflineSegmentationProcessor::powersetSize)
            m_logger.error(fmt::format("Segmentation model returned {} classes but only {} powerset entries available",
                scores.classes(), OfflineSegmentationProcessor::powersetSize));
        return scores;
    }

    DecodedFrame decodeFrame(std::span<const float> scores)
    {
        const auto winner = winningClass(scores);
        // Subtracting the log of the summed exponentials is a softmax in log space: two equal
        // scores of 0 give a normaliser of about 0.693 and a probability of 0.5 each.
        const float normaliser = VDSPOperations::logSumExp(scores);
        DecodedFrame frame { std::vector<float>(scores.size()), std::vector<float>(localSpeakers, 0.0f) };
        std::vector<float> probabilities(scores.size());
        for (std::size_t index = 0; index < scores.size(); ++index) {
            frame.logProbabilities[index] = scores[index] - normaliser;
            probabilities[index] = std::exp(frame.logProbabilities[index]);
        }
        const auto& powerset = OfflineSegmentationProcessor::powerset();
        // A speaker's weight is the sum over all classes that include that speaker. Probabilities
        // of 0.1 for class 0, 0.3 for class 1 and 0.6 for class 4 give speaker 0 a weight of 0.9,
        // speaker 1 a weight of 0.6 and speaker 2 none.
        const auto counted = std::min(powerset.size(), probabilities.size());
        for (std::size_t index = 0; index < counted; ++index)
            for (const int speaker : powerset[index])
                frame.speakerWeights[static_cast<std::size_t>(speaker)] += probabilities[index];
        // Weights outside [0, 1], and those of scores that are not numbers, are clamped.
        for (auto& weight : frame.speakerWeights)
            weight = weight > 0.0f ? std::min(weight, 1.0f) : 0.0f;
        // A winner past the table takes the last entry, which keeps the index in range.
        const bool hasSpeaker = !powerset[std::min(winner, powerset.size() - 1)].empty();
        m_statistics.addFrame(probabilities, winner, hasSpeaker);
        return frame;
    }

    void decodeWindow(const SegmentationScores& scores, std::int64_t window, std::int64_t start)
    {
        SegmentationChunk chunk;
        chunk.chunkIndex = m_output.numChunks;
        // A start of 32000 at 16000 Hz lies 2.0 s into the recording.
        chunk.chunkOffsetSeconds = static_cast<double>(start) / m_config.segmentation.sampleRate;
        chunk.frameDuration = m_config.segmentation.windowDurationSeconds / static_cast<double>(scores.frames());
        for (std::int64_t frame = 0; frame < scores.frames(); ++frame) {
            auto decoded = decodeFrame(scores.row(window, frame));
            chunk.logProbs.push_back(std::move(decoded.logProbabilities));
            chunk.speakerWeights.push_back(std::move(decoded.speakerWeights));
        }
        // Must come before the moves below, which empty the chunk the handler is to see.
        deliver(chunk);
        // Overwritten by each window, so the output ends with the last window's frame count and
        // frame duration.
        m_output.numFrames = static_cast<int>(scores.frames());
        m_output.frameDuration = chunk.frameDuration;
        m_output.chunkOffsets.push_back(chunk.chunkOffsetSeconds);
        m_output.logProbs.push_back(std::move(chunk.logProbs));
        m_output.speakerWeights.push_back(std::move(chunk.speakerWeights));
        ++m_output.numChunks;
    }

    void deliver(const SegmentationChunk& chunk)
    {
        // A stop answer ends only the deliveries; the remaining windows are still decoded into the
        // output. An empty handler leaves the flag false from the start and is never called.
        if (m_handlerActive && m_handler(chunk) == SegmentationChunkContinuation::stop)
            m_handlerActive = false;
        if (chunk.chunkIndex != 0)
            return;
        // Counts, for the first chunk only, the frames in which each speaker reaches the onset
        // threshold. One frame can count for several: at 0.5, weights of 0.9, 0.6 and 0 add one to
        // speakers 0 and 1.
        std::vector<int> active(localSpeakers, 0);
        for (const auto& weights : chunk.speakerWeights)
            for (std::size_t speaker = 0; speaker < weights.size(); ++speaker)
                active[speaker] += weights[speaker] >= m_config.segmentation.speechOnsetThreshold ? 1 : 0;
        m_logger.debug(fmt::format("Chunk 0 speaker frame counts: [{}]", fmt::join(active, ", ")));
    }

    void logSummary()
    {
        for (const auto& line : m_statistics.summary(m_output.numFrames, m_output.numChunks, m_output.frameDuration))
            m_logger.debug(line);
        if (const auto timing = m_statistics.timingLine(); !timing.empty())
            emitProfileLog(timing);
    }

    // The references are not owned; what they name must outlive the run.
    const AppLogger& m_logger;
    ANEMemoryOptimizer& m_pool;
    const platform::CompiledModel& m_model;
    const OfflineDiarizerConfig& m_config;
    const SegmentationChunkHandler& m_handler;
    bool m_handlerActive;
    std::stop_token m_stopToken;
    std::int64_t m_totalSamples;
    // The window and step sizes stay declared before m_reader, because members are initialised in
    // declaration order and its initialiser reads both.
    std::int64_t m_windowSamples;
    std::int64_t m_step;
    SegmentationWindowReader m_reader;
    SegmentationStatistics m_statistics;
    SegmentationOutput m_output = emptyOutput();
};

} // namespace

const std::array<std::vector<int>, OfflineSegmentationProcessor::powersetSize>& OfflineSegmentationProcessor::powerset()
{
    // The index is the model's class and the entry the speakers active in it, so class 5 means
    // speakers 0 and 2 together. The order must match the model's output, and each number must be
    // below localSpeakers because it indexes the weights.
    static const std::array<std::vector<int>, powersetSize> table
        = { { {}, { 0 }, { 1 }, { 2 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 0, 1, 2 } } };
    return table;
}

SegmentationOutput OfflineSegmentationProcessor::process(const StreamingAudioSampleSource& audioSource,
    const platform::CompiledModel& segmentationModel, const OfflineDiarizerConfig& config,
    const SegmentationChunkHandler& chunkHandler, std::stop_token stopToken)
{
    // Tested before the settings, so an empty source reports noSpeechDetected whatever the
    // configuration.
    if (audioSource.sampleCount() < 1)
        throw OfflineDiarizationError::noSpeechDetected();
    // Tested before the window size, which would also come out as 0 for such a rate and hide the
    // real cause.
    if (config.segmentation.sampleRate <= 0)
        throw OfflineDiarizationError::invalidConfiguration("sampleRate must be positive");
    if (config.samplesPerWindow() < 1)
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("a segmentation window of {} s at {} Hz holds no samples",
                config.segmentation.windowDurationSeconds, config.segmentation.sampleRate));
    // The temporary run lives until run() has returned, within the lifetime of the arguments it
    // refers to.
    return SegmentationRun(
        m_logger, m_memoryOptimizer, audioSource, segmentationModel, config, chunkHandler, std::move(stopToken))
        .run();
}

} // namespace orvanta
