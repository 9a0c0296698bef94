// IEEE 754 half-precision conversions, rounding to nearest even. Scalar and
// exact: used for whole arrays, where a loop over these is fast enough.
#pragma once

#include <cstdint>

namespace platform {

std::uint16_t floatToHalf(float value);
float halfToFloat(std::uint16_t bits);

} // namespace platform
