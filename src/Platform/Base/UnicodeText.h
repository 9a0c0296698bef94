// Unicode operations on UTF-8 text: user-perceived characters (grapheme
// clusters), locale-independent lower case, trimming of white space, and
// splitting into words at spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when text is well-formed UTF-8: no stray or missing continuation
// bytes, overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

// The number of grapheme clusters ("characters" as people count them).
std::size_t characterCount(std::string_view text);

// The first count grapheme clusters of text.
std::string characterPrefix(std::string_view text, std::size_t count);

// Full Unicode lower-casing, the same in every locale.
std::string lowercased(std::string_view text);

// text without leading and trailing white space and line breaks (the Unicode
// White_Space property).
std::string trimmed(std::string_view text);

// The pieces of text between U+0020 spaces, empty pieces dropped; tabs and
// line breaks stay inside pieces.
std::vector<std::string> splitAtSpaces(std::string_view text);

// The code point that ends at byte `end`, reading no further back than byte
// `start`; `end` moves to where it begins. A broken sequence reads as -1.
int32_t codePointBefore(std::string_view text, int32_t start, int32_t& end);

} // namespace platform
