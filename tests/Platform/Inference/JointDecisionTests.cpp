// The joint network's greedy decision against a plain double-precision
// softmax: the token, its probability among the tokens, the duration.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Inference/ParakeetJointAdapter.h"

namespace platform {
namespace {

constexpr std::int64_t durations = 5;

double plainProbability(const std::vector<float>& scores, std::size_t token)
{
    double sum = 0;
    for (std::size_t index = 0; index + durations < scores.size(); ++index)
        sum += std::exp(double(scores[index]) - double(scores[token]));
    return 1.0 / sum;
}

TEST(JointDecision, MatchesAPlainSoftmaxOverTheTokensAlone)
{
    std::mt19937 generator(5);
    std::normal_distribution<float> spread(0.0f, 4.0f);
    struct Case {
        const char* name;
        std::vector<float> scores;
        std::int32_t token;
        std::int32_t duration;
    };
    std::vector<float> wide(8198);
    for (auto& score : wide)
        score = spread(generator);
    wide[4711] = 30.0f;
    wide[8195] = 40.0f; // a duration score above every token is never taken as one
    std::vector<float> flat(8198, 1.0f);
    std::vector<float> blank(1030, -5.0f);
    blank[1024] = 2.0f;
    blank[1027] = 1.0f;
    const std::vector<Case> cases {
        { "a clear token among 8193", wide, 4711, 2 },
        { "equal scores: the first token, 1/8193", flat, 0, 0 },
        { "the blank of v2", blank, 1024, 2 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto decision = JointDecision::fromScores(test.scores, durations);
        EXPECT_EQ(decision.token, test.token);
        EXPECT_EQ(decision.duration, test.duration);
        EXPECT_NEAR(decision.probability, plainProbability(test.scores, std::size_t(test.token)), 1e-6);
    }
}

} // namespace
} // namespace platform
