// The segmentation stage on scripted models: which samples each window holds,
// how batches are cut, how class scores become speaker weights, and what
// happens when a model answers too little, the wrong thing or not at all.
#include <cmath>
#include <numeric>
#include <stop_token>

#include <gtest/gtest.h>

#include "Orvanta/Diarization/ArrayAudioSampleSource.h"
#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/OfflineSegmentationProcessor.h"
#include "Platform/Inference/ModelError.h"
#include "Support/LogRecorder.h"
#include "Support/ScriptedModel.h"

namespace orvanta {
namespace {

using platform::ArrayDataType;
using platform::MultiArray;
using testing_support::ScriptedModel;

// Windows of 100 samples every 20, at 100 Hz; the scripted model gives 10
// frames of 10 samples each.
constexpr int windowSamples = 100;
constexpr int frames = 10;
// Classes 0 to 6. The test samples use 1 to 6, which leaves class 0 for the zeros that fill a
// window past the end of the audio.
constexpr int classes = 7;

// 1 s at 100 Hz gives the 100 samples that windowSamples states; the two must change together, as
// the scripted model cuts batches by that constant. The default ratio of 0.2 gives a step of 20.
OfflineDiarizerConfig smallWindows(double stepRatio = 0.2)
{
    OfflineDiarizerConfig config;
    config.segmentation.windowDurationSeconds = 1.0;
    config.segmentation.sampleRate = 100;
    config.segmentation.stepRatio = stepRatio;
    return config;
}

// Samples whose value is a class (1 to 6) that changes every 7 samples.
std::vector<float> classPattern(std::size_t count)
{
    std::vector<float> samples(count);
    // Division comes first, then the remainder: index 41 gives 5 % 6 + 1 = 6 and index 42 gives 6
    // % 6 + 1 = 1. The value is never 0, so a zero in a window can only be padding.
    for (std::size_t index = 0; index < count; ++index)
        samples[index] = static_cast<float>(index / 7 % 6 + 1);
    return samples;
}

// With firstWindowOnly the model scores just the first window of whatever batch it gets and leaves
// out the window dimension, giving shape [10, 7].
enum class Answer { everyWindow, firstWindowOnly };

// A model that hears the class in the middle sample of each frame: a score of
// 8 for that class, 0 for the others.
ScriptedModel classListener(Answer answer = Answer::everyWindow)
{
    return ScriptedModel::make("audio", [answer](const platform::FeatureProvider& input) {
        const auto audio = input.array("audio")->toFloats();
        // The number of windows follows from the input length, so a batch of 3200 samples is
        // answered with 32 windows.
        const auto windows
            = answer == Answer::everyWindow ? static_cast<std::int64_t>(audio.size()) / windowSamples : 1;
        auto scores = answer == Answer::everyWindow
            ? MultiArray::zeros(ArrayDataType::float32, { windows, frames, classes })
            : MultiArray::zeros(ArrayDataType::float32, { frames, classes });
        for (std::int64_t window = 0; window < windows; ++window)
            for (int frame = 0; frame < frames; ++frame) {
                // Sample 5 is the middle of a 10-sample frame: frame 3 of window 1 looks at 100 +
                // 30 + 5 = 135. The sample's value is used directly as a class index, so inputs
                // have to stay within 0 to 6.
                const auto heard
                    = static_cast<int>(audio[static_cast<std::size_t>(window * windowSamples + frame * 10 + 5)]);
                // Flat position in [window, frame, class] order: window 1, frame 3, class 2 is (10
                // + 3) × 7 + 2 = 93.
                scores.setValue((window * frames + frame) * classes + heard, 8.0);
            }
        return platform::DictionaryFeatureProvider({ { "segments", scores } });
    });
}

// Cuts one window out of the flattened batch. It does not check the range, so callers assert the
// batch's shape first.
std::vector<float> row(const MultiArray& input, std::int64_t window)
{
    const auto values = input.toFloats();
    return { values.begin() + window * windowSamples, values.begin() + (window + 1) * windowSamples };
}

TEST(OfflineSegmentationProcessor, WindowsHoldTheirSamplesAndZerosPastTheEnd)
{
    struct Case {
        const char* name;
        std::size_t samples;
        double stepRatio;
        std::vector<std::int64_t> batchSizes; // after the warm-up
    };
    // A window starts at every step that lies before the end, full or not: 200 samples at step 20
    // give 10 windows, although only 6 are full. With a ratio of 1.5 the windows start at 0, 150
    // and 300, and the samples between them, such as 100 to 149, belong to no window. Batches hold
    // at most 32.
    const Case cases[] = {
        { "one sample", 1, 0.2, { 1 } },
        { "an exact multiple of the step", 200, 0.2, { 10 } },
        { "33 windows", 33 * 20, 0.2, { 32, 1 } },
        { "steps as long as a window", 450, 1.0, { 5 } },
        { "steps longer than a window", 450, 1.5, { 3 } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto samples = classPattern(item.samples);
        const auto config = smallWindows(item.stepRatio);
        auto scripted = classListener();
        std::vector<int> delivered;
        const auto output = OfflineSegmentationProcessor().process(
            ArrayAudioSampleSource(samples), *scripted.model, config, [&](const SegmentationChunk& chunk) {
                delivered.push_back(chunk.chunkIndex);
                return SegmentationChunkContinuation::proceed;
            });

        // One more than the batches, for the warm-up of a single window. It is an ASSERT because
        // the loop below indexes the recorded inputs.
        ASSERT_EQ(scripted.predictions(), item.batchSizes.size() + 1);
        EXPECT_EQ(scripted.inputs->front().shape(), (MultiArray::Shape { 1, 1, windowSamples }));
        const auto step = config.samplesPerStep();
        std::int64_t window = 0;
        for (std::size_t batch = 0; batch < item.batchSizes.size(); ++batch) {
            // Skips the warm-up, which is the first recorded input.
            const auto& input = (*scripted.inputs)[batch + 1];
            ASSERT_EQ(input.shape(), (MultiArray::Shape { item.batchSizes[batch], 1, windowSamples }));
            // index restarts with each batch while window runs on across them, so window 32 is row
            // 0 of the second batch.
            for (std::int64_t index = 0; index < item.batchSizes[batch]; ++index, ++window) {
                // Starts as zeros and takes just the samples that exist. With 200 samples, window
                // 9 starts at 180 and holds 20 samples followed by 80 zeros.
                std::vector<float> expected(windowSamples, 0.0f);
                for (std::int64_t sample = 0; sample < windowSamples; ++sample)
                    if (window * step + sample < static_cast<std::int64_t>(samples.size()))
                        expected[static_cast<std::size_t>(sample)]
                            = samples[static_cast<std::size_t>(window * step + sample)];
                EXPECT_EQ(row(input, index), expected) << "window " << window;
                // Offsets are in seconds from the start of the audio: window 3 at a step of 20
                // starts at sample 60, or 0.6 s.
                EXPECT_DOUBLE_EQ(
                    output.chunkOffsets[static_cast<std::size_t>(window)], static_cast<double>(window * step) / 100);
            }
        }
        EXPECT_EQ(output.numChunks, window);
        std::vector<int> expectedIndices(static_cast<std::size_t>(window));
        std::iota(expectedIndices.begin(), expectedIndices.end(), 0);
        // Chunks must arrive once each and in order, across batch borders too.
        EXPECT_EQ(delivered, expectedIndices);
        EXPECT_EQ(output.numFrames, frames);
        EXPECT_EQ(output.numSpeakers, 3);
        // Ten frames share a window of one second.
        EXPECT_DOUBLE_EQ(output.frameDuration, 0.1);
    }
}

TEST(OfflineSegmentationProcessor, SpeakerWeightsSumTheClassesThatHoldEachSpeaker)
{
    // Seven classes: none, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}.
    const std::vector<float> probabilities { 0.1f, 0.2f, 0.3f, 0.05f, 0.15f, 0.1f, 0.1f };
    // The probabilities sum to 1, so their logarithms are already normalized. Adding 5 to each
    // multiplies all of them by the same factor, which normalizing takes out again, so both rounds
    // must give the same weights.
    for (const float shift : { 0.0f, 5.0f }) {
        SCOPED_TRACE(shift == 0 ? "log-probabilities" : "logits");
        auto scripted = ScriptedModel::make("audio", [&](const platform::FeatureProvider&) {
            // One window of one frame is enough: 10 samples are less than a step, so the run has a
            // single window, and the same answer serves the warm-up.
            auto scores = MultiArray::zeros(ArrayDataType::float32, { 1, 1, classes });
            for (int index = 0; index < classes; ++index)
                scores.setValue(index, std::log(probabilities[static_cast<std::size_t>(index)]) + shift);
            return platform::DictionaryFeatureProvider({ { "log_probs", scores } });
        });
        const auto output = OfflineSegmentationProcessor().process(
            ArrayAudioSampleSource(classPattern(10)), *scripted.model, smallWindows());
        ASSERT_EQ(output.numChunks, 1);
        const auto& weights = output.speakerWeights[0][0];
        // Speaker 0 is in classes 1, 4 and 5, which makes 0.45; speaker 1 gets 0.55 and speaker 2
        // gets 0.25. The total is over 1 because a class of two speakers counts for both.
        EXPECT_NEAR(weights[0], 0.2f + 0.15f + 0.1f, 1e-6f);
        EXPECT_NEAR(weights[1], 0.3f + 0.15f + 0.1f, 1e-6f);
        EXPECT_NEAR(weights[2], 0.05f + 0.1f + 0.1f, 1e-6f);
        // The result keeps normalized log-probabilities and not the raw scores, so the expected
        // values do not include the shift.
        for (int index = 0; index < classes; ++index)
            EXPECT_NEAR(output.logProbs[0][0][static_cast<std::size_t>(index)],
                std::log(probabilities[static_cast<std::size_t>(index)]), 1e-5f);
    }
}

TEST(OfflineSegmentationProcessor, AModelThatAnswersForOneWindowStillHasEveryWindowDecoded)
{
    const auto samples = classPattern(900);
    auto everyWindow = classListener();
    // For a batch of 32 windows this model returns 70 scores where 2240 are needed. The run must
    // neither read beyond them nor drop windows, but end with the same output as the model that
    // answers in full.
    auto firstOnly = classListener(Answer::firstWindowOnly);
    const auto expected
        = OfflineSegmentationProcessor().process(ArrayAudioSampleSource(samples), *everyWindow.model, smallWindows());
    const auto output
        = OfflineSegmentationProcessor().process(ArrayAudioSampleSource(samples), *firstOnly.model, smallWindows());
    // 900 samples at step 20 make 45 windows, more than one batch, so the short answer is met in a
    // full batch and in a partial one.
    EXPECT_EQ(output.numChunks, 45);
    EXPECT_EQ(output.chunkOffsets, expected.chunkOffsets);
    EXPECT_EQ(output.speakerWeights, expected.speakerWeights);
    EXPECT_EQ(output.logProbs, expected.logProbs);
}

TEST(OfflineSegmentationProcessor, AHandlerThatStopsGetsOneChunkAndTheResultKeepsAll)
{
    auto scripted = classListener();
    int calls = 0;
    const auto output = OfflineSegmentationProcessor().process(
        ArrayAudioSampleSource(classPattern(300)), *scripted.model, smallWindows(), [&](const SegmentationChunk&) {
            ++calls;
            return SegmentationChunkContinuation::stop;
        });
    // Stop ends the deliveries, not the segmentation: the handler is called once, while the result
    // still holds all 300 / 20 = 15 windows.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(output.numChunks, 15);
}

TEST(OfflineSegmentationProcessor, AFailedWarmUpIsNotedAndTheRunGoesOn)
{
    auto listener = classListener();
    bool first = true;
    auto scripted = ScriptedModel::make("audio", [&](const platform::FeatureProvider& input) {
        // Returns the old value and stores false, so only the first call, the warm-up, throws.
        if (std::exchange(first, false))
            throw platform::ModelError(platform::ModelError::Kind::predictionFailed, "the graph is cold");
        return listener.model->prediction(input);
    });
    testing_support::LogRecorder log;
    const auto output = OfflineSegmentationProcessor().process(
        ArrayAudioSampleSource(classPattern(100)), *scripted.model, smallWindows());
    // 100 samples at step 20 give 5 windows, so the failed warm-up has cost none of them.
    EXPECT_EQ(output.numChunks, 5);
    EXPECT_TRUE(log.contains("Segmentation warmup skipped due to error: the graph is cold"));
}

// Gives the same answer whatever the input, warm-up included. Name and value are captured by copy
// because the model outlives this call.
ScriptedModel answering(const std::string& name, platform::FeatureValue value)
{
    return ScriptedModel::make("audio", [name, value](const platform::FeatureProvider&) {
        return platform::DictionaryFeatureProvider({ { name, value } });
    });
}

TEST(OfflineSegmentationProcessor, BadInputAndBadAnswersAreClearErrors)
{
    using Kind = OfflineDiarizationError::Kind;
    struct Case {
        const char* name;
        std::size_t samples;
        double windowSeconds;
        ScriptedModel model;
        Kind kind;
        std::string description;
    };
    // The rows use 100 samples, thus 5 windows, which is why the well-formed shapes begin with 5.
    // A window of 0.001 s at 100 Hz is a tenth of a sample, and process() rejects it with its own
    // wording, different from that of validate(). Empty audio counts as no speech, not as a bad
    // configuration.
    const Case cases[] = {
        { "no samples", 0, 1.0, classListener(), Kind::noSpeechDetected, "No speech detected in audio" },
        { "a window of no samples", 100, 0.001, classListener(), Kind::invalidConfiguration,
            "Invalid configuration: a segmentation window of 0.001 s at 100 Hz holds no samples" },
        { "integer scores", 100, 1.0, answering("segments", MultiArray::zeros(ArrayDataType::int64, { 5, 10, 7 })),
            Kind::processingFailed,
            "Processing failed: Segmentation output segments holds int64 values, not 32-bit floats" },
        { "one dimension", 100, 1.0, answering("segments", MultiArray::zeros(ArrayDataType::float32, { 70 })),
            Kind::processingFailed, "Processing failed: Unexpected segmentation output shape [70]" },
        { "no frames", 100, 1.0, answering("segments", MultiArray::zeros(ArrayDataType::float32, { 5, 0, 7 })),
            Kind::processingFailed,
            "Processing failed: Segmentation output segments of shape [5, 0, 7] holds no scores" },
        { "no classes", 100, 1.0, answering("logits", MultiArray::zeros(ArrayDataType::float32, { 5, 10, 0 })),
            Kind::processingFailed,
            "Processing failed: Segmentation output logits of shape [5, 10, 0] holds no scores" },
        { "no array", 100, 1.0, answering("label", std::string("speech")), Kind::processingFailed,
            "Processing failed: Segmentation model missing expected multiarray output. Available: [\"label\"]" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto config = smallWindows();
        // Set after smallWindows() so that the step ratio and sample rate stay the same for each
        // row.
        config.segmentation.windowDurationSeconds = item.windowSeconds;
        try {
            OfflineSegmentationProcessor().process(
                ArrayAudioSampleSource(classPattern(item.samples)), *item.model.model, config);
            ADD_FAILURE() << "no error";
        } catch (const OfflineDiarizationError& error) {
            EXPECT_EQ(error.kind(), item.kind);
            EXPECT_EQ(std::string(error.what()), item.description);
        }
    }
}

TEST(OfflineSegmentationProcessor, ACancelledRunStopsAfterTheBatchInHand)
{
    auto scripted = classListener();
    std::stop_source stop;
    int delivered = 0;
    const auto handler = [&](const SegmentationChunk&) {
        ++delivered;
        stop.request_stop();
        // The handler itself asks to go on, so the run can end early only because of the stop
        // token.
        return SegmentationChunkContinuation::proceed;
    };
    try {
        OfflineSegmentationProcessor().process(
            ArrayAudioSampleSource(classPattern(40 * 20)), *scripted.model, smallWindows(), handler, stop.get_token());
        ADD_FAILURE() << "not cancelled";
    } catch (const OfflineDiarizationError& error) {
        EXPECT_EQ(error.kind(), OfflineDiarizationError::Kind::cancelled);
    }
    // 800 samples make 40 windows, cut into 32 and 8. The stop is requested at the first chunk,
    // yet the other 31 of that batch are still delivered, as the token is not heeded between
    // chunks of a batch.
    EXPECT_EQ(delivered, 32);
    // The warm-up and the first batch; the batch of 8 never reaches the model.
    EXPECT_EQ(scripted.predictions(), 2u);
}

} // namespace
} // namespace orvanta
