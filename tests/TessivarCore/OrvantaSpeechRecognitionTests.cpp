/*
 * Drives one OrvantaSpeechRecognition against a fake microphone, converter, sink and clock, and
 * checks what comes out at the far end. A test hands blocks to the microphone's callback, the
 * converter's output reaches the sink, and the sink's canned result arrives through
 * onTranscriptionComplete in the fixture's deliveries. The tests move time by hand and run the Qt
 * event loop to let queued work finish. A recording is therefore driven in a fixed order: start,
 * speak, stop, then finishStop, since the delivery is not complete before the drain has run out.
 */
#include "TessivarCore/Dictation/OrvantaSpeechRecognition.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"
#include "Support/StepConverter.h"
#include "TessivarCore/Dictation/OrvantaError.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace std::chrono_literals;
using tessivar::OrvantaSpeechRecognition;

// Stands in for the recognizer's end of the pipeline. It keeps the samples it is given but never
// looks at them: the text it returns is whatever the test put in result, so a recording of silence
// still yields "hello world" unless the test changes it.
class FakeRecordingSink final : public tessivar::RecordingSink {
public:
    // Emptied by startRecording, so it holds the latest recording, while activity and calls keep
    // growing across recordings.
    std::vector<float> samples;
    std::vector<bool> activity;
    std::vector<std::string> calls;
    // The 2.5 is the duration that the tests expect to see delivered beside the text.
    tessivar::RecordingResult result { "hello world", 1, 2.5, {} };
    int metricsLogged = 0;

    QCoro::Task<void> startRecording() override
    {
        calls.push_back("start");
        samples.clear();
        co_return;
    }
    // The block is taken by value, so the coroutine frame owns it for as long as the call runs.
    QCoro::Task<void> appendSamples(std::vector<float> block, bool hasAudioActivity) override
    {
        calls.push_back("append");
        samples.insert(samples.end(), block.begin(), block.end());
        activity.push_back(hasAudioActivity);
        co_return;
    }
    QCoro::Task<tessivar::RecordingResult> finalize() override
    {
        calls.push_back("finalize");
        // A copy: the coroutine library moves from whatever co_return names.
        co_return tessivar::RecordingResult(result);
    }
    // Leaves no entry in calls, so a check on the order of calls sees just start, append and
    // finalize.
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> logMetrics(tessivar::RecordingResult) override
    {
        ++metricsLogged;
        co_return;
    }
};

struct Delivery {
    std::string text;
    double duration;
};

// Builds the recognition from fakes that the tests keep hold of, so a test can change a fake or a
// setting after construction and watch the effect.
class OrvantaSpeechRecognitionTest : public testing::Test {
protected:
    std::unique_ptr<OrvantaSpeechRecognition> makeRecognition()
    {
        OrvantaSpeechRecognition::Dependencies dependencies;
        dependencies.microphone = microphone;
        dependencies.makeConverter = testing_support::stepConverterFactory(converterLog);
        dependencies.sink = sink;
        // Reads the member at the time of the call, so a test can change silenceTimeout between
        // recordings without building a new object. recognizerReady works the same way.
        dependencies.silenceTimeoutSeconds = [this] { return silenceTimeout; };
        dependencies.setupRecognizer = [this]() -> QCoro::Task<bool> { co_return recognizerReady; };
        // The first argument is dropped; the tests compare identifiers and, for a missing
        // microphone, the body.
        dependencies.sendNotification = [this](std::string, std::string body, std::string identifier) {
            notifications.push_back(identifier);
            notificationBodies.push_back(body);
        };
        dependencies.clock = &clock;
        auto made = std::make_unique<OrvantaSpeechRecognition>(std::move(dependencies));
        made->onTranscriptionComplete = [this](const std::string& text, double duration) {
            deliveries.push_back({ text, duration });
        };
        return made;
    }

    // Blocks until the start has finished, so it does not suit a start that has to wait for the
    // manual clock: nothing would advance the clock meanwhile. Such a test keeps the task and
    // waits for it later.
    void start() { QCoro::waitFor(recognition->startRecording()); }

    // Blocks of the given level as the microphone hands them in: interleaved frames.
    void speak(float level, int blocks = 1, int frames = 1024)
    {
        // Read on each call because a test may change the format. Two channels and 1024 frames
        // would give 2048 values, all at the same level, so averaging the channels gives that
        // level back.
        const auto channels = static_cast<size_t>(microphone->format.channels);
        for (int block = 0; block < blocks; ++block) {
            std::vector<float> interleaved(frames * channels, level);
            microphone->onBlock(interleaved);
        }
        settle();
    }

    // One event may queue the next, so the loop is turned several times to let a chain of
    // coroutine steps run through.
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    // Lets the drain after a stop run out on the manual clock, then lets the finalizing and the
    // delivery happen. Without it the recording is still winding down and deliveries has not
    // received its text.
    void finishStop()
    {
        clock.advance(300ms);
        settle();
    }

    testing_support::LogRecorder log;
    testing_support::ManualClock clock;
    std::shared_ptr<testing_support::FakeMicrophone> microphone = std::make_shared<testing_support::FakeMicrophone>();
    std::shared_ptr<testing_support::ConverterLog> converterLog = std::make_shared<testing_support::ConverterLog>();
    std::shared_ptr<FakeRecordingSink> sink = std::make_shared<FakeRecordingSink>();
    // In seconds. Both an empty value and zero mean that silence never ends the recording.
    std::optional<double> silenceTimeout = 15.0;
    bool recognizerReady = true;
    std::vector<std::string> notifications;
    std::vector<std::string> notificationBodies;
    std::vector<Delivery> deliveries;
    // Has to stay the last member: its initializer calls makeRecognition, which uses the clock and
    // the fakes declared above, and being last it is also destroyed before them.
    std::unique_ptr<OrvantaSpeechRecognition> recognition = makeRecognition();
};

TEST_F(OrvantaSpeechRecognitionTest, ConvertsEveryFrameOnceInOrderAndDeliversTheTail)
{
    start();
    ASSERT_TRUE(recognition->isRecording);
    for (float level : { 0.1f, 0.2f, 0.3f })
        speak(level);
    recognition->stopRecording();
    speak(0.4f); // still draining: these frames count too
    finishStop();

    ASSERT_EQ(converterLog->fedBlocks.size(), 4u);
    for (size_t block = 0; block < 4; ++block) {
        EXPECT_EQ(converterLog->fedBlocks[block], std::vector<float>(1024, 0.1f * (block + 1)))
            << "block " << block << " mixed down to mono and fed once";
    }
    // One finish for four blocks: the converter is flushed at the end of the recording, not after
    // a block.
    EXPECT_EQ(converterLog->finishes, 1);
    // 4096 frames at 48 kHz are 1366 samples at 16 kHz, then the converter's tail.
    ASSERT_EQ(sink->samples.size(), 1366u + 1);
    EXPECT_EQ(sink->samples.back(), testing_support::StepConverter::tailMarker);
    EXPECT_EQ(sink->calls.back(), "finalize");
    EXPECT_FALSE(microphone->isOpen());
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].text, "hello world");
    EXPECT_DOUBLE_EQ(deliveries[0].duration, 2.5);
}

TEST_F(OrvantaSpeechRecognitionTest, CapturesTheWholeRecordingAtEitherRate)
{
    for (int rate : { 44100, 48000 }) {
        microphone->format = { rate, 1 };
        sink->samples.clear();
        start();
        // The integer division comes first: 44100 / 1024 is 43, so 129 blocks or 132096 frames are
        // spoken, and 48000 / 1024 is 46, so 138 blocks or 141312 frames.
        speak(0.1f, rate / 1024 * 3, 1024); // about three seconds of audio
        recognition->stopRecording();
        finishStop();
        const double frames = 1024.0 * (rate / 1024 * 3);
        // Rounded up, plus one for the converter's tail marker: 132096 frames at 44100 Hz give
        // 47926 + 1 samples, and 141312 frames at 48000 Hz give 47104 + 1.
        EXPECT_EQ(sink->samples.size(), static_cast<size_t>(std::ceil(frames * 16000 / rate)) + 1) << rate;
    }
}

TEST_F(OrvantaSpeechRecognitionTest, MapsTheLevelFromMinus60To0Decibels)
{
    // The level is the decibel value moved from -60..0 to 0..1. An rms of 0.1 is -20 dB, and (-20
    // + 60) / 60 is 2/3. From 0.001, which is -60 dB, downwards the level stays 0, and so it does
    // for zero, which has no finite logarithm.
    const std::pair<double, float> cases[]
        = { { 1.0, 1.0f }, { 0.1, 2.0f / 3 }, { 0.01, 1.0f / 3 }, { 0.001, 0.0f }, { 0.0001, 0.0f }, { 0.0, 0.0f } };
    for (const auto& [rms, level] : cases)
        EXPECT_NEAR(OrvantaSpeechRecognition::levelOf(rms), level, 1e-6) << rms;
}

TEST_F(OrvantaSpeechRecognitionTest, TheLevelDecaysEveryTenthOfASecond)
{
    start();
    speak(0.1f);
    const float spoken = recognition->audioLevel;
    clock.advance(100ms);
    EXPECT_NEAR(recognition->audioLevel.get(), spoken * 0.9f, 1e-6);
    // Set by hand to reach the low end at once: at 0.01 a further tick no longer shrinks the
    // level.
    recognition->audioLevel = 0.01f;
    clock.advance(100ms);
    EXPECT_FLOAT_EQ(recognition->audioLevel.get(), 0.01f);
}

TEST_F(OrvantaSpeechRecognitionTest, SilenceWithoutSpeechStopsQuietly)
{
    start();
    speak(0.005f); // exactly the threshold counts as silence
    EXPECT_EQ(sink->activity, std::vector<bool> { false });
    // Stops one millisecond short of the 15 seconds, so the next step shows that the limit is met
    // exactly and not a tick early.
    clock.advance(14999ms);
    EXPECT_TRUE(recognition->isRecording);
    clock.advance(1ms);
    EXPECT_FALSE(recognition->isRecording);
    EXPECT_TRUE(log.contains("Silence timeout reached after 15.0s, stopping recording"));
    EXPECT_TRUE(notifications.empty());
    finishStop();
    EXPECT_EQ(deliveries.size(), 1u) << "a silence stop delivers like any other";
}

TEST_F(OrvantaSpeechRecognitionTest, SilenceAfterSpeechStopsWithANotification)
{
    start();
    clock.advance(10s);
    speak(0.2f);
    // The speech came at 10 s, so the limit moves from 15 s to 25 s. This step reaches 24 s, where
    // a timer that had not been re-armed would have stopped the recording long ago.
    clock.advance(14s);
    EXPECT_TRUE(recognition->isRecording) << "speech re-armed the timer";
    clock.advance(1s);
    EXPECT_FALSE(recognition->isRecording);
    EXPECT_EQ(notifications, std::vector<std::string> { "silence-timeout" });
    finishStop();
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(OrvantaSpeechRecognitionTest, UnlimitedOrMissingTimeoutNeverStops)
{
    for (std::optional<double> timeout : { std::optional<double>(0.0), std::optional<double>() }) {
        silenceTimeout = timeout;
        start();
        speak(0.2f);
        clock.advance(1h);
        EXPECT_TRUE(recognition->isRecording);
        recognition->stopRecording();
        finishStop();
    }
}

TEST_F(OrvantaSpeechRecognitionTest, AVanishedMicrophoneStopsAndDeliversWhatWasHeard)
{
    start();
    speak(0.2f, 5);
    // The microphone ends by itself here and stopRecording is not called, yet the same drain and
    // delivery must follow.
    microphone->onEnd("The sound server went away");
    settle();
    EXPECT_FALSE(recognition->isRecording);
    finishStop();
    ASSERT_EQ(deliveries.size(), 1u);
    // Five blocks are 5120 frames, and a third of that rounded up is 1707, plus the tail marker.
    EXPECT_EQ(sink->samples.size(), 1707u + 1);
}

TEST_F(OrvantaSpeechRecognitionTest, DeliversAtMostOncePerRecording)
{
    start();
    recognition->stopRecording();
    recognition->stopRecording();
    finishStop();
    EXPECT_EQ(deliveries.size(), 1u);
    // Both stops log metrics, but the text goes out once. The guard sits on the delivery, not on
    // the whole winding down.
    EXPECT_EQ(sink->metricsLogged, 2);

    start();
    recognition->stopRecording();
    finishStop();
    EXPECT_EQ(deliveries.size(), 2u) << "a new recording delivers again";
}

TEST_F(OrvantaSpeechRecognitionTest, BlankTextIsNotDeliveredButItsMetricsAreLogged)
{
    sink->result.text = " \n\t ";
    start();
    recognition->stopRecording();
    finishStop();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(sink->metricsLogged, 1);
    EXPECT_TRUE(log.contains("⚠️ Transcription returned empty text"));
}

TEST_F(OrvantaSpeechRecognitionTest, ANewStartWaitsForThePreviousRecordingToWindDown)
{
    start();
    speak(0.2f);
    recognition->stopRecording();
    // The task is kept and not waited for, because the start cannot go on until finishStop has
    // advanced the clock.
    auto restart = recognition->startRecording();
    EXPECT_FALSE(recognition->isRecording) << "the previous capture is still draining";
    finishStop();
    QCoro::waitFor(std::move(restart));
    EXPECT_TRUE(recognition->isRecording);
    ASSERT_EQ(deliveries.size(), 1u) << "the first recording kept its delivery";
    // The last three calls show that the sink is started again after it has finalized the first
    // recording. A start before that would clear samples that still belong to it.
    const std::vector<std::string> order(sink->calls.end() - 3, sink->calls.end());
    EXPECT_EQ(order, (std::vector<std::string> { "append", "finalize", "start" }));
}

TEST_F(OrvantaSpeechRecognitionTest, StartFailuresSayWhatIsMissing)
{
    // Caught inside a coroutine, as the shortcut and the popover catch it.
    const auto failureOfStart
        = [this]() -> QCoro::Task<std::optional<std::pair<tessivar::OrvantaError::Kind, std::string>>> {
        try {
            co_await recognition->startRecording();
        } catch (const tessivar::OrvantaError& error) {
            // The text is copied because what() points into the error, which is gone once the
            // handler is left.
            co_return std::pair { error.kind(), std::string(error.what()) };
        }
        co_return std::nullopt;
    };

    microphone->failure = "No sound server: Connection refused";
    auto failure = QCoro::waitFor(failureOfStart());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->first, tessivar::OrvantaError::Kind::microphoneSetupFailed);
    EXPECT_EQ(failure->second, "No sound server: Connection refused");
    EXPECT_FALSE(recognition->isRecording);

    // The microphone failure set above is not cleared here, yet the recognizer's error is the one
    // expected.
    recognizerReady = false;
    failure = QCoro::waitFor(failureOfStart());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->first, tessivar::OrvantaError::Kind::recognizerUnavailable);
    EXPECT_EQ(failure->second, "Orvanta ASR not available. Models may need to be downloaded.");
}

// A recording that cannot start, or that ends with nothing to deliver, is
// never silent towards the user.
TEST_F(OrvantaSpeechRecognitionTest, TellsTheUserWhenThereIsNoMicrophoneOrNoSpeech)
{
    struct Case {
        const char* name;
        std::optional<std::string> microphoneFailure;
        std::string heard;
        bool silenceStops;
        std::vector<std::string> notified;
    };
    const std::string noMicrophone = "No microphone: connect one, or choose an input in the sound settings.";
    const Case cases[] {
        { "no microphone", noMicrophone, "", false, { "microphone-unavailable" } },
        { "stopped with nothing heard", std::nullopt, " \n", false, { "empty-transcription" } },
        { "the silence stop with nothing heard", std::nullopt, "", true, { "empty-transcription" } },
        { "speech", std::nullopt, "hello world", false, {} },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        notifications.clear();
        notificationBodies.clear();
        microphone->failure = testCase.microphoneFailure;
        // The sink's text decides whether something was heard; no block is spoken in this test.
        sink->result.text = testCase.heard;
        // Held without waiting, since waitFor would rethrow the error of the case without a
        // microphone and end the test.
        auto starting = recognition->startRecording();
        // 15 s reaches the fixture's silence timeout, so that case stops by itself; 1 s stays well
        // below it.
        clock.advance(testCase.silenceStops ? 15s : 1s);
        // False after a failed start and after a silence stop, where there is no recording left to
        // stop.
        if (recognition->isRecording)
            recognition->stopRecording();
        finishStop();
        EXPECT_EQ(notifications, testCase.notified);
        if (testCase.microphoneFailure) {
            ASSERT_EQ(notificationBodies.size(), 1u);
            EXPECT_EQ(notificationBodies[0], noMicrophone);
        }
    }
}

} // namespace
