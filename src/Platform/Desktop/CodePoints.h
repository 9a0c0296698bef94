// The code points of UTF-8 text, as key presses type them one by one.
#pragma once

#include <string>

namespace platform {

// A malformed byte becomes U+FFFD.
std::u32string codePointsOf(const std::string& text);

} // namespace platform
