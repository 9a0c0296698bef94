/*
 * Checks how MultiArray maps a shape and strides, counted in elements, onto borrowed storage, and
 * how 16-bit floats convert both ways. A layout is tested against the byte size given at
 * construction, and reads and writes must then step over the padding between rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Inference/Float16.h"
#include "Platform/Inference/MultiArray.h"

namespace {

using platform::ArrayDataType;
using platform::MultiArray;

TEST(MultiArray, LayoutMustFitItsStorage)
{
    auto storage = std::make_shared<std::vector<float>>(32);
    // Two rows of 10 padded to 16 reach 26 elements: fits in 32, not in 20.
    EXPECT_NO_THROW(MultiArray(storage->data(), 32 * 4, ArrayDataType::float32, { 2, 10 }, { 16, 1 }, storage));
    // The 26 elements need 104 bytes and only 80 are declared; the size passed in decides, not the
    // vector's real length.
    EXPECT_THROW(MultiArray(storage->data(), 20 * 4, ArrayDataType::float32, { 2, 10 }, { 16, 1 }, storage),
        std::invalid_argument);
    // Two dimensions need two strides.
    EXPECT_THROW(
        MultiArray(storage->data(), 32 * 4, ArrayDataType::float32, { 2, 10 }, { 1 }, storage), std::invalid_argument);
}

TEST(MultiArray, StridedReadsAndWritesSkipThePadding)
{
    auto storage = std::make_shared<std::vector<float>>(32, -1.0f);
    MultiArray padded(storage->data(), 32 * 4, ArrayDataType::float32, { 2, 3 }, { 16, 1 }, storage);
    padded.assign(std::vector<float> { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(padded.toFloats(), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ((*storage)[3], -1.0f) << "padding was written";
    // Row 1 starts at element 16, so the fourth value lands there and elements 3 to 15 keep their
    // -1.
    EXPECT_EQ((*storage)[16], 4.0f);
    EXPECT_FALSE(padded.isContiguous());
    // The last element is at 1 * 16 + 2 * 1 = 18, so the span is 19, not the full 32.
    EXPECT_EQ(padded.storageSpan(), 19);
}

TEST(Float16, ConversionsRoundToNearestEven)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::uint16_t bits;
        float readBack;
    };
    // A half has 10 mantissa bits, so its step at 1.0 is 1/1024. 1 + 1/2048 lies between 0x3c00
    // and 0x3c01 and goes to the even 0x3c00; 1 + 3/2048 lies between 0x3c01 and 0x3c02 and goes
    // up.
    const Case cases[] = {
        { 0.0f, 0x0000, 0.0f },
        { -2.0f, 0xc000, -2.0f },
        { 65504.0f, 0x7bff, 65504.0f },
        { 65520.0f, 0x7c00, infinity }, // rounds past the largest half
        { 1.0f + 1.0f / 2048.0f, 0x3c00, 1.0f }, // halfway, even mantissa stays
        { 1.0f + 3.0f / 2048.0f, 0x3c02, 1.0f + 2.0f / 1024.0f }, // halfway, odd mantissa rounds up
        { 5.96046448e-08f, 0x0001, 5.96046448e-08f }, // smallest subnormal
        { 3.0e-08f, 0x0001, 5.96046448e-08f }, // just above half of it
        { infinity, 0x7c00, infinity },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(platform::floatToHalf(item.value), item.bits) << item.value;
        EXPECT_EQ(platform::halfToFloat(item.bits), item.readBack) << item.value;
    }
    // Negative zero equals zero as a float, so its sign is checked in the bits; NaN equals
    // nothing, so it needs isnan instead of a table row.
    EXPECT_EQ(platform::floatToHalf(-0.0f), 0x8000);
    EXPECT_TRUE(std::isnan(platform::halfToFloat(platform::floatToHalf(std::nanf("")))));
}

} // namespace
