// The long-audio merger's rules, on token lists of neighbouring windows.
#include <gtest/gtest.h>

#include "Orvanta/Recognition/ChunkProcessor.h"

namespace orvanta {
namespace {

using Tokens = ChunkProcessor::Tokens;

// Tokens at frames (80 ms each); the confidence tells which window a record came from.
Tokens at(std::initializer_list<std::pair<int, int>> tokenAndFrame, float window)
{
    Tokens tokens;
    for (const auto& [token, frame] : tokenAndFrame)
        tokens.push_back({ token, frame, window });
    return tokens;
}

ChunkProcessor processor()
{
    static const std::vector<float> none;
    return ChunkProcessor(none, AppLogger("ChunkProcessor"), 16000, 2.0);
}

TEST(ChunkProcessor, MergesNeighbouringWindows)
{
    struct MergeCase {
        const char* name;
        Tokens left;
        Tokens right;
        Tokens merged;
    };
    const std::vector<MergeCase> cases = {
        { "an empty window changes nothing", at({ { 1, 10 }, { 2, 20 } }, 1), {}, at({ { 1, 10 }, { 2, 20 } }, 1) },
        { "windows that do not overlap are joined", at({ { 1, 100 }, { 2, 124 } }, 1),
            at({ { 3, 125 }, { 4, 130 } }, 2), Tokens { { 1, 100, 1 }, { 2, 124, 1 }, { 3, 125, 2 }, { 4, 130, 2 } } },
        { "a shared run is kept once with the left timings",
            at({ { 9, 150 }, { 1, 170 }, { 2, 175 }, { 3, 180 }, { 4, 185 } }, 1),
            at({ { 1, 171 }, { 2, 176 }, { 3, 181 }, { 4, 186 }, { 5, 200 } }, 2),
            Tokens { { 9, 150, 1 }, { 1, 170, 1 }, { 2, 175, 1 }, { 3, 180, 1 }, { 4, 185, 1 }, { 5, 200, 2 } } },
        { "a single token on one side takes the midpoint", at({ { 1, 160 }, { 2, 170 } }, 1), at({ { 7, 165 } }, 2),
            Tokens { { 1, 160, 1 } } },
        { "after the matched run the right window goes on", at({ { 1, 170 }, { 2, 175 }, { 3, 185 }, { 4, 190 } }, 1),
            at({ { 1, 170 }, { 2, 175 }, { 8, 178 }, { 9, 181 }, { 3, 185 }, { 4, 190 } }, 2),
            Tokens { { 1, 170, 1 }, { 2, 175, 1 }, { 8, 178, 2 }, { 9, 181, 2 }, { 3, 185, 2 }, { 4, 190, 2 } } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(processor().mergeChunks(testCase.left, testCase.right), testCase.merged);
    }
}

TEST(ChunkProcessor, FindsMatchesWithinTheTolerance)
{
    const auto indexed = [](Tokens tokens) {
        std::vector<ChunkProcessor::IndexedToken> result;
        for (size_t index = 0; index < tokens.size(); ++index)
            result.push_back(
                { index, tokens[index], tokens[index].timestamp * 0.08, tokens[index].timestamp * 0.08 + 0.08 });
        return result;
    };
    const auto left = indexed(at({ { 1, 0 }, { 2, 5 }, { 3, 10 }, { 4, 15 } }, 1));
    const auto right = indexed(at({ { 2, 6 }, { 5, 8 }, { 3, 11 }, { 4, 40 } }, 2));
    using Pairs = ChunkProcessor::Pairs;
    EXPECT_EQ(processor().findBestContiguousPairs(left, right, 1.0), (Pairs { { 1, 0 } }));
    EXPECT_EQ(processor().findLongestCommonSubsequencePairs(left, right, 1.0), (Pairs { { 1, 0 }, { 2, 2 } }));
    EXPECT_TRUE(processor().findBestContiguousPairs(left, indexed(at({ { 4, 100 } }, 2)), 1.0).empty());
}

TEST(ChunkProcessor, StridesByTheWindowLessTheOverlap)
{
    static const std::vector<float> none;
    EXPECT_EQ(processor().strideSamples(), 207840);
    EXPECT_EQ(ChunkProcessor(none, AppLogger("ChunkProcessor"), 16000, 20.0).strideSamples(), 119920);
}

} // namespace
} // namespace orvanta
