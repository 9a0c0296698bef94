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
