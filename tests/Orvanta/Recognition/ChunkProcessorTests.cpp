// The long-audio merger's rules, on token lists of neighbouring windows.
#include <gtest/gtest.h>

#include "Orvanta/Recognition/ChunkProcessor.h"

namespace orvanta {
namespace {

using Tokens = ChunkProcessor::Tokens;

// Words at frames (80 ms each), one token each; the confidence tells which
// window a record came from.
Tokens at(std::initializer_list<std::pair<int, int>> tokenAndFrame, float window)
{
    Tokens tokens;
    for (const auto& [token, frame] : tokenAndFrame)
        tokens.push_back({ token, frame, window, true });
    return tokens;
}

ChunkProcessor processor()
{
    static const std::vector<float> none;
    return ChunkProcessor(none, AppLogger("ChunkProcessor"), 16000, 4.0);
}

// The windows of these cases overlap from frame 100 to 150 (4 s); the cut
// is looked for from frame 112.5 to 137.5.
constexpr ChunkProcessor::Overlap overlap { 100, 150 };

TEST(ChunkProcessor, MergesNeighbouringWindowsAtATimeBetweenWords)
{
    struct MergeCase {
        const char* name;
        Tokens left;
        Tokens right;
        Tokens merged;
    };
    const std::vector<MergeCase> cases = {
        { "an empty window changes nothing before the overlap", at({ { 1, 10 }, { 2, 20 } }, 1), {},
            at({ { 1, 10 }, { 2, 20 } }, 1) },
        { "an empty left list takes the right one after the cut", {}, at({ { 3, 105 }, { 4, 140 } }, 2),
            at({ { 4, 140 } }, 2) },
        { "the same words in both are kept once, each from the side of the cut it starts on",
            at({ { 9, 90 }, { 1, 110 }, { 2, 120 }, { 3, 130 }, { 4, 146 } }, 1),
            at({ { 0, 101 }, { 1, 110 }, { 2, 120 }, { 3, 130 }, { 4, 140 }, { 5, 160 } }, 2),
            Tokens { { 9, 90, 1 }, { 1, 110, 1 }, { 2, 120, 1 }, { 3, 130, 2 }, { 4, 140, 2 }, { 5, 160, 2 } } },
        { "a word heard a frame apart stays on one side", at({ { 1, 113 }, { 2, 125 }, { 3, 136 } }, 1),
            at({ { 1, 114 }, { 2, 126 }, { 3, 137 } }, 2), Tokens { { 1, 113, 1 }, { 2, 126, 2 }, { 3, 137, 2 } } },
        { "what the left window heard near its end is the right window's to say", at({ { 1, 110 }, { 7, 148 } }, 1),
            at({ { 1, 110 }, { 2, 140 } }, 2), Tokens { { 1, 110, 1 }, { 2, 140, 2 } } },
        { "the right window's first words are the left one's to say", at({ { 1, 104 }, { 2, 140 } }, 1),
            at({ { 8, 100 }, { 1, 104 }, { 2, 140 } }, 2), Tokens { { 1, 104, 1 }, { 2, 140, 2 } } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(processor().mergeChunks(testCase.left, testCase.right, overlap), testCase.merged);
    }
}

TEST(ChunkProcessor, CutsNoWordApartAndKeepsItsPiecesTogether)
{
    // A word of three pieces, heard alike by both windows, whose last pieces
    // lie past the cut.
    Tokens left { { 1, 110, 1, true }, { 2, 118, 1, true }, { 3, 127, 1, false }, { 4, 133, 1, false } };
    Tokens right { { 2, 118, 2, true }, { 3, 127, 2, false }, { 4, 133, 2, false }, { 5, 145, 2, true } };
    const auto cut = processor().cutFrame(left, right, overlap);
    EXPECT_GT(cut, 127);
    EXPECT_LT(cut, 133);
    EXPECT_EQ(processor().mergeChunks(left, right, overlap),
        (Tokens { { 1, 110, 1, true }, { 2, 118, 1, true }, { 3, 127, 1, false }, { 4, 133, 1, false },
            { 5, 145, 2, true } }));
}

TEST(ChunkProcessor, CutsFarthestFromEveryWordStartAndNearTheMiddleAmongEquals)
{
    EXPECT_EQ(processor().cutFrame(at({ { 1, 114 } }, 1), at({ { 2, 120 }, { 3, 136 } }, 2), overlap), 128.0);
    EXPECT_EQ(processor().cutFrame({}, {}, overlap), 125.0);
    // A pause of the left window is no pause when the right one heard a word in it.
    EXPECT_EQ(processor().cutFrame(at({ { 1, 113 }, { 2, 137 } }, 1), {}, overlap), 125.0);
    EXPECT_EQ(processor().cutFrame(at({ { 1, 113 }, { 2, 137 } }, 1), at({ { 5, 127 } }, 2), overlap), 120.0);
}

TEST(ChunkProcessor, FindsStretchesOfSpeechThatNoWindowHeard)
{
    // 110 frames: speech everywhere but in frames 60 to 79.
    std::vector<float> levels(110, 0.2f);
    std::fill(levels.begin() + 60, levels.begin() + 80, 0.0001f);
    const auto unheard
        = processor().unheardSpeech(at({ { 1, 5 }, { 2, 10 }, { 3, 40 }, { 4, 58 }, { 5, 85 } }, 1), levels);
    // After the token at 10 up to the one at 40 (2.3 s), and after the last
    // token to the end; not the 1.4 s between 40 and 58, nor the pause after 58.
    ASSERT_EQ(unheard.size(), 2u);
    EXPECT_EQ(unheard[0].first, 11);
    EXPECT_EQ(unheard[0].end, 40);
    EXPECT_EQ(unheard[1].first, 86);
    EXPECT_EQ(unheard[1].end, 110);
    EXPECT_TRUE(processor().unheardSpeech({}, std::vector<float>(110, 0.0f)).empty());
}

TEST(ChunkProcessor, TakesFromAPassHeardAgainOnlyTheWordsTheWindowsMissed)
{
    // The windows heard words at 10 and 40, nothing between (frames 11 to 39).
    const auto known = at({ { 1, 10 }, { 2, 40 } }, 1);
    const ChunkProcessor::Silence silence { 11, 40 };
    // Heard again: the word at 10 a frame late, two new words, the word at 40
    // three frames early, and one more after the stretch.
    const auto heard = at({ { 1, 11 }, { 3, 20 }, { 4, 30 }, { 2, 37 }, { 5, 45 } }, 2);
    ChunkProcessor::Tokens found;
    ChunkProcessor::appendNewWords(heard, known, silence, found);
    EXPECT_EQ(found, at({ { 3, 20 }, { 4, 30 } }, 2));
    // Another word where the windows heard one is the pass's own.
    found.clear();
    ChunkProcessor::appendNewWords(at({ { 6, 12 } }, 2), known, silence, found);
    EXPECT_EQ(found, at({ { 6, 12 } }, 2));
}

TEST(ChunkProcessor, APassHeardAgainThatPutsWordsTogetherOnOneFrameOrAcrossTheStretchGivesNone)
{
    const auto known = at({ { 1, 10 }, { 2, 40 } }, 1);
    const ChunkProcessor::Silence silence { 11, 40 };
    ChunkProcessor::Tokens found;
    // Words the network made up: two start on frame 25.
    ChunkProcessor::appendNewWords(at({ { 3, 20 }, { 4, 25 }, { 5, 25 } }, 2), known, silence, found);
    EXPECT_TRUE(found.empty());
    // A word whose pieces reach the token after the stretch is that token's
    // word heard again, in other pieces; one on the token before it too.
    auto across = at({ { 1, 10 }, { 3, 20 }, { 6, 38 } }, 2);
    across.push_back({ 7, 40, 2, false });
    ChunkProcessor::appendNewWords(across, known, silence, found);
    EXPECT_EQ(found, at({ { 3, 20 } }, 2));
}

TEST(ChunkProcessor, EachPassOverAStretchNobodyHeardStartsInAnotherPauseNearTheRoundsAim)
{
    // 100 s of speech at 0.2; an unheard stretch from 10 s to 30 s (frames
    // 125 to 375). The first round's pass aims at its middle and ends 1.5 s
    // after it (frame 394), the second's at 85 % of it and 2.5 s after, the
    // third's at 15 % and 3.5 s after.
    constexpr std::int64_t frame = 1280;
    static const std::vector<float> audio(1250 * frame);
    const ChunkProcessor processor(audio, AppLogger("ChunkProcessor"), 16000, 4.0);
    const ChunkProcessor::Silence stretch { 125, 375 };
    using Pass = ChunkProcessor::Pass;
    std::vector<Pass> everyStartBut240 { { 240, 500, 240 } };
    for (std::int64_t start = 0; start < 1250; ++start)
        if (std::abs(start - 240) > 5)
            everyStartBut240.push_back({ start, 394, start });
    struct PassCase {
        const char* name;
        std::vector<std::pair<std::int64_t, float>> pauses; // middle frame and level, all others 0.2
        int round;
        std::vector<Pass> tried;
        std::optional<Pass> pass;
    };
    const std::vector<PassCase> cases {
        { "a pause nearest the middle before one at its start", { { 130, 0.001f }, { 240, 0.001f }, { 300, 0.001f } },
            0, {}, Pass { 240, 394, 240 } },
        { "a pause before a quieter frame that is not one", { { 300, 0.005f }, { 250, 0.011f } }, 0, {},
            Pass { 300, 394, 300 } },
        { "the next round aims later", { { 240, 0.001f }, { 330, 0.001f } }, 1, {}, Pass { 330, 406, 330 } },
        { "a pause a pass started and ended at gives way to the next", { { 240, 0.001f }, { 300, 0.001f } }, 0,
            { { 244, 394, 244 } }, Pass { 300, 394, 300 } },
        { "a start tried before comes after every other, which takes nothing from its first second",
            { { 240, 0.001f } }, 0, { { 240, 500, 240 } }, Pass { 267, 394, 281 } },
        { "and then with another end", { { 240, 0.001f } }, 0, everyStartBut240, Pass { 240, 394, 240 } },
        { "up to 3 s before the stretch", { { 90, 0.001f } }, 0, {}, Pass { 90, 394, 90 } },
        { "leaving before it nothing unheard or enough to be found again", { { 135, 0.001f }, { 200, 0.001f } }, 2, {},
            Pass { 200, 419, 200 } },
        { "giving half a second of it at least", { { 372, 0.001f }, { 200, 0.001f } }, 0, {}, Pass { 200, 394, 200 } },
    };
    const auto levelsOf = [](const std::vector<std::pair<std::int64_t, float>>& pauses) {
        std::vector<float> levels(1250, 0.2f);
        for (auto [middle, level] : pauses)
            std::fill_n(levels.begin() + middle - 1, 3, level);
        return levels;
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto pass = processor.recoveryPass(levelsOf(testCase.pauses), stretch, testCase.round, testCase.tried);
        EXPECT_EQ(pass, testCase.pass);
    }
    // At the end of the audio, and once every start is taken.
    EXPECT_EQ(
        processor.recoveryPass(levelsOf({ { 1175, 0.001f } }), { 1100, 1250 }, 0, {}), (Pass { 1175, 1250, 1175 }));
    std::vector<Pass> every;
    for (std::int64_t start = 0; start < 1250; ++start)
        every.push_back({ start, 394, start });
    EXPECT_EQ(processor.recoveryPass(levelsOf({}), stretch, 0, every), std::nullopt);
}

TEST(ChunkProcessor, StridesByTheWindowLessTheOverlap)
{
    static const std::vector<float> none;
    EXPECT_EQ(processor().strideSamples(), ChunkProcessor::windowSamples - 64000);
    EXPECT_EQ(ChunkProcessor(none, AppLogger("ChunkProcessor"), 16000, 100.0).strideSamples(),
        ChunkProcessor::halfWindowSamples);
}

TEST(ChunkProcessor, StartsEachWindowInThePauseBeforeItsStride)
{
    // 52.8 s of speech at a level of 0.2, and where a case says, frames at 0.001:
    // the second window starts at most a stride (325 frames) after the first.
    constexpr std::int64_t frame = 1280;
    static const std::vector<float> audio(1000 * frame);
    const ChunkProcessor longAudio(
        std::span<const float>(audio).first(660 * frame), AppLogger("ChunkProcessor"), 16000, 4.0);
    const auto stride = longAudio.strideSamples() / frame; // 325 frames
    struct StartCase {
        const char* name;
        std::vector<std::int64_t> quietFrames;
        std::int64_t second;
    };
    const std::vector<StartCase> cases {
        { "without a pause a stride on", {}, stride },
        { "in a pause of the 4 s before", { 300, 301, 302 }, 301 },
        { "at the latest frame of the longest pause", { 290, 291, 310, 311, 312, 313, 314 }, 313 },
        { "never earlier than 4 s before", { 270, 271, 272 }, stride },
        { "a lone quiet frame between sounds counts less than a pause", { 280, 320, 321 }, 321 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<float> levels(660, 0.2f);
        for (auto quiet : testCase.quietFrames)
            levels[static_cast<std::size_t>(quiet)] = 0.001f;
        EXPECT_EQ(longAudio.windowStarts(levels), (std::vector<std::int64_t> { 0, testCase.second * frame }));
    }
    EXPECT_EQ(processor().windowStarts({}), std::vector<std::int64_t> { 0 });
    const ChunkProcessor threeWindows(audio, AppLogger("ChunkProcessor"), 16000, 4.0);
    EXPECT_EQ(threeWindows.windowStarts(std::vector<float>(1000, 0.2f)),
        (std::vector<std::int64_t> { 0, stride * frame, 2 * stride * frame }));
}

} // namespace
} // namespace orvanta
