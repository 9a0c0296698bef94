/*
 * Converts single numbers between 32-bit and 16-bit floats by integer work on their bits. Both
 * directions set the sign aside, treat infinity and NaN, subnormals and normal numbers separately,
 * and put the sign back at the end.
 */
#include "Platform/Inference/Float16.h"

#include <bit>
#include <cstring>

namespace platform {

std::uint16_t floatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t magnitude = bits & 0x7fffffffu;

    if (magnitude >= 0x7f800000u) { // Infinity or NaN; NaN keeps a quiet payload bit.
        // The bit 0x0200 keeps the mantissa from becoming zero when the payload sits only in the
        // 13 dropped bits; a zero mantissa would mean infinity.
        const std::uint32_t nan = magnitude > 0x7f800000u ? 0x0200u | ((magnitude >> 13) & 0x03ffu) : 0u;
        return static_cast<std::uint16_t>(sign | 0x7c00u | nan);
    }
    // 0x477ff000 is 65520, halfway between the largest half, 65504, and 65536; the tie already
    // goes to infinity.
    if (magnitude >= 0x477ff000u) // Rounds to a value beyond the largest half: infinity.
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (magnitude < 0x38800000u) { // Below the smallest normal half: a subnormal or zero.
        // 0x33000000 is 2^-25, half the smallest subnormal. Anything less becomes a signed zero;
        // the tie itself goes on and rounds to even, also zero.
        if (magnitude < 0x33000000u)
            return static_cast<std::uint16_t>(sign);
        const std::uint32_t exponent = magnitude >> 23;
        const std::uint32_t mantissa = (magnitude & 0x007fffffu) | 0x00800000u;
        const std::uint32_t shift = 126u - exponent; // 14 to 24
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t remainder = mantissa & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1u);
        if (remainder > halfway || (remainder == halfway && (half & 1u)))
            ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    // Normal: rebias the exponent and round the mantissa to 10 bits.
    std::uint32_t half = ((magnitude - 0x38000000u) >> 13);
    const std::uint32_t remainder = magnitude & 0x1fffu;
    // A carry out of the mantissa runs into the exponent, which is the correct next value: 0x3bff
    // becomes 0x3c00, or 1.0.
    if (remainder > 0x1000u || (remainder == 0x1000u && (half & 1u)))
        ++half;
    return static_cast<std::uint16_t>(sign | half);
}

float halfToFloat(std::uint16_t bits)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(bits & 0x8000u) << 16;
    std::uint32_t exponent = (bits >> 10) & 0x1fu;
    std::uint32_t mantissa = bits & 0x03ffu;
    std::uint32_t result;
    if (exponent == 0x1fu) {
        result = sign | 0x7f800000u | (mantissa << 13);
    } else if (exponent != 0) {
        // 112 is the difference of the exponent biases, 127 − 15.
        result = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        result = sign;
    } else { // Subnormal half: normalise it.
        // Each shift lowers the exponent by one until the implicit bit appears: 0x0001 takes ten
        // shifts and ends at 103, which is 2^-24.
        exponent = 113;
        while ((mantissa & 0x0400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        result = sign | (exponent << 23) | ((mantissa & 0x03ffu) << 13);
    }
    return std::bit_cast<float>(result);
}

} // namespace platform
