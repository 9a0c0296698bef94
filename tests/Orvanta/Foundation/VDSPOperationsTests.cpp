/*
 * Compares vector routines with hand-worked cases and with slower sums in double precision. Small
 * tables cover empty, infinite and extreme input, while seeded random data covers realistic sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "Orvanta/Foundation/VDSPOperations.h"

namespace {

namespace VDSPOperations = orvanta::VDSPOperations;

constexpr float infinity = std::numeric_limits<float>::infinity();

// The generator is taken by reference, so successive calls give different values while a fixed
// seed keeps each run the same.
std::vector<float> randomVector(std::mt19937& generator, std::size_t size, float spread)
{
    std::normal_distribution<float> distribution(0.0f, spread);
    std::vector<float> values(size);
    for (auto& value : values)
        value = distribution(generator);
    return values;
}

TEST(VDSPOperations, L2Normalize)
{
    struct Case {
        std::vector<float> input;
        std::vector<float> expected;
    };
    // The fourth row shows that the divisor has a floor: 1e-30 becomes 1e-18, so it was divided by
    // 1e-12 and not by its own length. In the last row the squares reach 1e40, beyond the range of
    // float, yet the result must stay finite.
    const Case cases[] = {
        { { 3, 4 }, { 0.6f, 0.8f } },
        { { 0, 0 }, { 0, 0 } },
        { {}, {} },
        { { 1e-30f, 0 }, { 1e-18f, 0 } },
        { { 1e20f, -1e20f }, { 0.70710678f, -0.70710678f } },
    };
    for (const auto& item : cases) {
        const auto result = VDSPOperations::l2Normalize(item.input);
        ASSERT_EQ(result.size(), item.expected.size());
        for (std::size_t index = 0; index < result.size(); ++index)
            EXPECT_NEAR(result[index], item.expected[index], 1e-6f * std::fabs(item.expected[index]) + 1e-24f);
    }
    std::mt19937 generator(3);
    const auto embedding = randomVector(generator, 256, 4.0f);
    const auto unit = VDSPOperations::l2Normalize(embedding);
    // The start value 0.0 makes the sum run in double, so the check adds little rounding of its
    // own.
    EXPECT_NEAR(std::inner_product(unit.begin(), unit.end(), unit.begin(), 0.0), 1.0, 1e-5);
    // A unit length alone would not prove the direction was kept; the ratio of two elements does.
    EXPECT_NEAR(unit[17] / unit[200], embedding[17] / embedding[200], 1e-4);
}

TEST(VDSPOperations, LogSumExp)
{
    struct Case {
        std::vector<float> input;
        float expected;
    };
    const float ln2 = std::log(2.0f);
    // exp(1000) overflows and exp(-1000) vanishes in float, so the largest value has to be taken
    // out first: 1000 + ln(1 + 1). An empty sum is log 0, hence minus infinity. Rows holding
    // infinities must not turn into NaN through infinity minus infinity.
    const Case cases[] = {
        { {}, -infinity },
        { { 0, 0 }, ln2 },
        { { 1000, 1000 }, 1000 + ln2 },
        { { -1000, -1000 }, -1000 + ln2 },
        { { -infinity, 0 }, 0 },
        { { -infinity, -infinity }, -infinity },
        { { 3, infinity }, infinity },
    };
    for (const auto& item : cases)
        EXPECT_FLOAT_EQ(VDSPOperations::logSumExp(item.input), item.expected) << ::testing::PrintToString(item.input);

    std::mt19937 generator(5);
    const auto logits = randomVector(generator, 589, 6.0f);
    // The logits spread around 6, so their exponentials fit easily in a double and the direct sum
    // can serve as reference.
    double sum = 0.0;
    for (const float value : logits)
        sum += std::exp(static_cast<double>(value));
    EXPECT_NEAR(VDSPOperations::logSumExp(logits), std::log(sum), 1e-4);
}

TEST(VDSPOperations, MatrixVectorMultiply)
{
    EXPECT_EQ(VDSPOperations::matrixVectorMultiply({ { 1, 2 }, { 3, 4 } }, std::vector<float> { 1, 1 }),
        (std::vector<float> { 3, 7 }));
    // No rows means no results, whatever the vector's length. Two empty rows with an empty vector
    // still give one zero per row.
    EXPECT_TRUE(VDSPOperations::matrixVectorMultiply({}, std::vector<float> { 1, 2, 3 }).empty());
    EXPECT_EQ(VDSPOperations::matrixVectorMultiply({ {}, {} }, {}), (std::vector<float> { 0, 0 }));

    std::mt19937 generator(11);
    std::vector<std::vector<float>> matrix;
    // 301 columns are odd, so code that works in blocks of two, four or eight has a remainder to
    // handle.
    for (int row = 0; row < 37; ++row)
        matrix.push_back(randomVector(generator, 301, 1.0f));
    const auto vector = randomVector(generator, 301, 1.0f);
    const auto result = VDSPOperations::matrixVectorMultiply(matrix, vector);
    ASSERT_EQ(result.size(), matrix.size());
    for (std::size_t row = 0; row < matrix.size(); ++row) {
        double reference = 0.0;
        for (std::size_t column = 0; column < vector.size(); ++column)
            reference += static_cast<double>(matrix[row][column]) * vector[column];
        EXPECT_NEAR(result[row], reference, 1e-4) << row;
    }
}

TEST(VDSPOperations, MatrixRowsMustMatchTheVector)
{
    const std::vector<float> vector { 1, 2 };
    // Rows too long, a short second row and an empty second row are all refused, so checking the
    // first row alone is not enough.
    EXPECT_THROW(VDSPOperations::matrixVectorMultiply({ { 1, 2, 3 }, { 4, 5, 6 } }, vector), std::invalid_argument);
    EXPECT_THROW(VDSPOperations::matrixVectorMultiply({ { 1, 2 }, { 3 } }, vector), std::invalid_argument);
    EXPECT_THROW(VDSPOperations::matrixVectorMultiply({ { 1, 2 }, {} }, vector), std::invalid_argument);
}

} // namespace
