/*
 * Checks how a running dictation is cut into chunks, transcribed and joined into one text again.
 * Each buffer from speak() carries its number as sample value and the test's recogniser turns it
 * back into a word, so a lost, doubled or misplaced buffer shows up as a wrong word. speak() also
 * moves the manual clock that the manager shares, and finish() blocks until the manager hands over
 * text and metrics.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "Support/ManualPlatformClock.h"
#include "TessivarCore/Dictation/ChunkedRecordingManager.h"

namespace {

using namespace std::chrono_literals;
using tessivar::ChunkedRecordingManager;
using ManualClock = testing_support::ManualPlatformClock;

// Half a second being 8000 samples makes the rate 16 kHz, on which the sizes and durations
// expected below rest.
constexpr std::size_t samplesPerBuffer = 8000; // half a second
constexpr const char* placeholder = ChunkedRecordingManager::failedChunkPlaceholder;

// Hears one word per half-second buffer: every buffer carries its own number
// as its sample value, and a run of equal samples reads as "w<number>".
class WordTranscriber final : public tessivar::ChunkTranscriber {
public:
    std::string transcribe(std::span<const float> samples) override
    {
        std::lock_guard lock(m_mutex);
        // Noted before the failure check, so an attempt that throws is listed as well.
        m_chunkSizes.push_back(samples.size());
        if (m_failuresLeft > 0) {
            --m_failuresLeft;
            throw std::runtime_error("the recogniser is busy");
        }
        std::string text;
        // Starts below zero so that buffer 0 counts as a change and is heard as "w0".
        float last = -1;
        for (float sample : samples) {
            if (sample != last && sample >= 0)
                text += fmt::format("{}w{}", text.empty() ? "" : " ", static_cast<int>(sample));
            last = sample;
        }
        return text;
    }

    // Takes no lock, so call it while no chunk is being transcribed, as the tests do before they
    // speak.
    void failNext(int count) { m_failuresLeft = count; }
    std::vector<std::size_t> chunkSizes()
    {
        std::lock_guard lock(m_mutex);
        return m_chunkSizes;
    }

private:
    std::mutex m_mutex;
    std::vector<std::size_t> m_chunkSizes;
    int m_failuresLeft = 0;
};

// The text WordTranscriber gives for buffers first..last: words(1, 3) is "w1 w2 w3", and the
// result is empty when first is greater than last.
std::string words(int first, int last)
{
    std::string text;
    for (int word = first; word <= last; ++word)
        text += fmt::format("{}w{}", text.empty() ? "" : " ", word);
    return text;
}

class ChunkedRecording : public testing::Test {
protected:
    ChunkedRecording() { manager.configure(transcriber); }

    // Appends buffers first..last, each half a second after the one before.
    void speak(int first, int last, bool sound = true)
    {
        for (int word = first; word <= last; ++word) {
            // The clock moves before the buffer goes in, so a buffer arrives at the moment it
            // ends: after speak(0, 399) the clock stands 200 s on.
            clock->advance(500ms);
            manager.appendSamples(std::vector<float>(samplesPerBuffer, static_cast<float>(word)), sound);
        }
    }

    ChunkedRecordingManager::FinalizedRecording finish()
    {
        std::promise<ChunkedRecordingManager::FinalizedRecording> promise;
        auto future = promise.get_future();
        // The callback refers to the local promise, which is sound because get() blocks until the
        // value is set. A finalize that never called back would hang the test here.
        manager.finalize([&](auto finished) { promise.set_value(std::move(finished)); });
        return future.get();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<WordTranscriber> transcriber = std::make_shared<WordTranscriber>();
    // Its initialiser reads `clock`, so it has to be declared after it.
    ChunkedRecordingManager manager { clock };
};

TEST(ChunkJoin, RepeatedWordsAtSeams)
{
    struct Case {
        std::vector<std::string> texts;
        std::string joined;
    };
    const std::string twenty = words(1, 20);
    // A seam is cut only where two or more words repeat, compared without regard to case or
    // spacing; a single repeated word stays. The repeat of twenty words stays too, since it is
    // longer than the overlap that is looked for. A single text comes back with its spaces
    // untouched.
    const Case cases[] = {
        { {}, "" }, { { " only " }, " only " },
        { { "We met on Monday and then", "And then we left" }, "We met on Monday and then we left" },
        { { "Hello.", "hello. again" }, "Hello. hello. again" }, { { "Hello world", "world" }, "Hello world world" },
        { { "", "Good morning" }, "Good morning" },
        { { placeholder, "after it" }, std::string(placeholder) + " after it" },
        { { "before it", placeholder }, std::string("before it ") + placeholder },
        { { "all done.", "done more" }, "all done. done more" },
        { { "I said it is done", "it  is done   and gone" }, "I said it is done and gone" },
        { { "Straße ist HIER", "straße ist hier und da" }, "Straße ist HIER und da" },
        { { twenty, twenty + " tail" }, twenty + " " + twenty + " tail" }, { { "one two", "one two" }, "one two" },
        { { "a b", "", "b c" }, "a b b c" }, // one repeated word stays
    };
    for (const auto& item : cases)
        EXPECT_EQ(ChunkedRecordingManager::deduplicateBoundaries(item.texts), item.joined) << item.joined;
}

TEST_F(ChunkedRecording, ShortDictationIsOneChunkPaddedToASecond)
{
    manager.startRecording();
    speak(0, 0);
    auto finished = finish();
    EXPECT_EQ(finished.text, "w0");
    // The 8000 samples of one buffer are filled up to 16000, one second, and the filling must not
    // be heard as another word.
    EXPECT_EQ(transcriber->chunkSizes(), std::vector<std::size_t> { 16000 });
    EXPECT_EQ(finished.metrics.chunkCount, 1);
    EXPECT_FALSE(finished.metrics.hadErrors);
    EXPECT_EQ(finished.metrics.finalTextLength, 2);
}

TEST_F(ChunkedRecording, ContinuousSpeechIsCutAtFiveMinutesWithNoWordLostOrDoubled)
{
    manager.startRecording();
    speak(0, 1399); // 700 s without a pause
    auto finished = finish();
    EXPECT_EQ(finished.text, words(0, 1399));
    ASSERT_EQ(finished.metrics.chunkCount, 3);
    // Durations count new audio only, without the repeated seconds: 300 + 300 + 100 = 700.
    EXPECT_EQ(finished.metrics.chunkDurations, (std::vector<double> { 300, 300, 100 }));
    // The later chunks begin with the last five seconds of the one before.
    EXPECT_EQ(transcriber->chunkSizes(),
        (std::vector<std::size_t> { 600 * samplesPerBuffer, 610 * samplesPerBuffer, 210 * samplesPerBuffer }));
    EXPECT_DOUBLE_EQ(finished.metrics.totalDuration, 700);
}

TEST_F(ChunkedRecording, APauseAfterThreeMinutesEndsTheChunk)
{
    manager.startRecording();
    // Already past three minutes, but sound goes on, so no cut falls before the quiet buffer that
    // follows.
    speak(0, 399); // speech until 200 s
    speak(400, 400, false); // 200.5 s: half a second of quiet
    EXPECT_EQ(manager.getCurrentBufferSize(), 0u) << "the pause ended the chunk";
    speak(401, 410);
    auto finished = finish();
    EXPECT_EQ(finished.metrics.chunkDurations.front(), 200.5);
    EXPECT_EQ(finished.text, words(0, 410));
}

TEST_F(ChunkedRecording, SilenceFromTheStartIsCutEveryThreeMinutes)
{
    manager.startRecording();
    speak(0, 799, false); // 400 s of quiet
    // 800 buffers less two chunks of 360 leave 80, so the size leaves out any repeated audio.
    EXPECT_EQ(manager.getCurrentBufferSize(), 80 * samplesPerBuffer);
    auto finished = finish();
    EXPECT_EQ(finished.metrics.chunkDurations, (std::vector<double> { 180, 180, 40 }));
}

TEST_F(ChunkedRecording, AChunkThatFailsTwiceBecomesThePlaceholder)
{
    manager.startRecording();
    // Two failures use up the first attempt and the retry of chunk 0, which closes at buffer 599.
    transcriber->failNext(2);
    speak(0, 599);
    speak(600, 619);
    auto finished = finish();
    // Words 590 to 599 survive because chunk 1 begins with them, and the placeholder offers
    // nothing they could be matched against and dropped.
    EXPECT_EQ(finished.text, std::string(placeholder) + " " + words(590, 619));
    EXPECT_TRUE(finished.metrics.hadErrors);
    EXPECT_EQ(finished.metrics.errorMessages, std::vector<std::string> { "Chunk 0 failed" });
    ASSERT_EQ(finished.metrics.transcriptionTimes.size(), 2u);
    EXPECT_GE(finished.metrics.transcriptionTimes[0], 0.5) << "the retry's pause counts";

    transcriber->failNext(1);
    manager.startRecording();
    speak(0, 3);
    EXPECT_EQ(finish().text, words(0, 3)) << "one failure is retried";
}

TEST_F(ChunkedRecording, NextRecordingStartedAtOnceLosesNothingOfEither)
{
    manager.startRecording();
    // 350 s: one chunk is cut at 300 s while speaking, and the rest is left to finalize.
    speak(0, 699);
    std::promise<std::string> first;
    manager.finalize([&](auto finished) { first.set_value(finished.text); });
    manager.startRecording();
    // Numbers from 1000 on show at once if audio of one recording slips into the other.
    speak(1000, 1009);
    auto second = finish();
    EXPECT_EQ(first.get_future().get(), words(0, 699));
    EXPECT_EQ(second.text, words(1000, 1009));
}

TEST_F(ChunkedRecording, ResetForgetsTheRecordingAndNothingArrivesWithoutAStart)
{
    manager.startRecording();
    speak(0, 9);
    manager.reset();
    // finalize must call back even with nothing recorded, or finish() would wait for ever.
    auto finished = finish();
    EXPECT_EQ(finished.text, "");
    EXPECT_EQ(finished.metrics.chunkCount, 0);
    EXPECT_EQ(finished.metrics.totalDuration, 0);
}

TEST(ChunkedRecordingWithoutRecogniser, EveryChunkIsThePlaceholder)
{
    auto clock = std::make_shared<ManualClock>();
    ChunkedRecordingManager manager(clock);
    // No configure() came before, so the manager has nothing to transcribe with; the chunk must
    // still leave its mark in the text.
    manager.startRecording();
    manager.appendSamples(std::vector<float>(32000, 0.1f), true);
    std::promise<std::string> text;
    manager.finalize([&](auto finished) { text.set_value(finished.text); });
    EXPECT_EQ(text.get_future().get(), placeholder);
}

} // namespace
