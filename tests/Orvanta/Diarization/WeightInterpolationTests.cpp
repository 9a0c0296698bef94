/*
 * Checks the resampling of weight vectors in two stages: first the index pairs and weights
 * computed from an input and an output length, then the vectors they produce. Output i sits at
 * source position (i + 0.5) * input / output - 0.5, held within the source. Its value mixes the
 * two neighbours there by distance. The coefficients depend on the lengths alone, so one set can
 * meet a vector of another length, and the last checks cover that.
 */
#include <gtest/gtest.h>

#include "Orvanta/Diarization/WeightInterpolation.h"

namespace orvanta {
namespace {

using WeightInterpolation::InterpolationCoefficients;

struct Point {
    int left, right;
    float leftWeight, rightWeight;
};

TEST(WeightInterpolation, CoefficientsAlignFrameCentres)
{
    struct Case {
        int input, output;
        std::vector<Point> points;
    };
    // From 4 to 8, output 1 lies at 1.5 * 0.5 - 0.5 = 0.25, hence weights 0.75 and 0.25 on sources
    // 0 and 1. Output 0 would lie at -0.25 and is held at 0. The right index stops at the last
    // source, as in 3, 3.
    const Case cases[] = {
        { 4, 8,
            { { 0, 1, 1, 0 }, { 0, 1, 0.75f, 0.25f }, { 0, 1, 0.25f, 0.75f }, { 1, 2, 0.75f, 0.25f },
                { 1, 2, 0.25f, 0.75f }, { 2, 3, 0.75f, 0.25f }, { 2, 3, 0.25f, 0.75f }, { 3, 3, 1, 0 } } },
        { 8, 4, { { 0, 1, 0.5f, 0.5f }, { 2, 3, 0.5f, 0.5f }, { 4, 5, 0.5f, 0.5f }, { 6, 7, 0.5f, 0.5f } } },
        { 3, 3, { { 0, 1, 1, 0 }, { 1, 2, 1, 0 }, { 2, 2, 1, 0 } } },
        { 4, 1, { { 1, 2, 0.5f, 0.5f } } },
        { 5, 1, { { 2, 3, 1, 0 } } },
        { 1, 3, { { 0, 0, 1, 0 }, { 0, 0, 1, 0 }, { 0, 0, 1, 0 } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.input << " → " << item.output);
        const InterpolationCoefficients coefficients(item.input, item.output);
        ASSERT_EQ(coefficients.outputLength(), item.output);
        int maxRight = 0;
        for (std::size_t index = 0; index < item.points.size(); ++index) {
            EXPECT_EQ(coefficients.leftIndices()[index], item.points[index].left) << index;
            EXPECT_EQ(coefficients.rightIndices()[index], item.points[index].right) << index;
            EXPECT_FLOAT_EQ(coefficients.leftWeights()[index], item.points[index].leftWeight) << index;
            EXPECT_NEAR(coefficients.rightWeights()[index], item.points[index].rightWeight, 1e-7f) << index;
            maxRight = std::max(maxRight, item.points[index].right);
        }
        // The largest index touched, not the input length minus one: from 5 to 1 it is 3.
        EXPECT_EQ(coefficients.maxSourceIndex(), maxRight);
    }
}

TEST(WeightInterpolation, InterpolatesVectorsAndNeverReadsPastThem)
{
    const std::vector<float> weights { 0.0f, 0.4f, 1.0f, 0.2f };
    EXPECT_EQ(InterpolationCoefficients(4, 4).interpolate(weights), weights);
    const auto upsampled = InterpolationCoefficients(4, 8).interpolate(weights);
    ASSERT_EQ(upsampled.size(), 8u);
    EXPECT_EQ(upsampled.front(), 0.0f);
    // 0.75 * 0.0 + 0.25 * 0.4 = 0.1; output 4 is 0.25 * 0.4 + 0.75 * 1.0 = 0.85.
    EXPECT_FLOAT_EQ(upsampled[1], 0.1f);
    EXPECT_FLOAT_EQ(upsampled[4], 0.85f);
    EXPECT_EQ(upsampled.back(), 0.2f);
    EXPECT_EQ(InterpolationCoefficients(1, 3).interpolate(std::vector<float> { 0.7f }), std::vector<float>(3, 0.7f));
    // An empty vector has no last value to repeat, so the result is empty instead of five values
    // long.
    EXPECT_TRUE(InterpolationCoefficients(4, 5).interpolate({}).empty());
    // A vector shorter than the coefficients expect repeats its last value.
    EXPECT_EQ(InterpolationCoefficients(589, 2).interpolate(std::vector<float> { 0.5f, 0.25f }),
        (std::vector<float> { 0.25f, 0.25f }));
}

} // namespace
} // namespace orvanta
