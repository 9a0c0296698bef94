// The Unicode questions that synthesis asks of text, on UTF-8: its
// user-perceived characters (grapheme clusters), the properties of a
// character's scalars, trimming, case and normalisation form C. Functions that
// take a character take one grapheme cluster.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::TextCharacters {

bool isAscii(std::string_view text);

// Valid UTF-8 in normalisation form C; each invalid byte becomes U+FFFD.
std::string validNfc(std::string_view text);
std::string nfc(std::string_view text);

// The grapheme clusters of valid UTF-8 text, in order.
std::vector<std::string_view> characters(std::string_view text);
// The Unicode scalars of valid UTF-8 text.
std::u32string scalars(std::string_view text);
std::string utf8(char32_t scalar);

char32_t firstScalar(std::string_view character);
// Properties of the first scalar: Alphabetic; a numeric type; White_Space.
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);
bool isWhiteSpace(std::string_view character);
// Any scalar with Emoji_Presentation or Emoji (which also has "#", "*" and the digits).
bool isEmoji(std::string_view character);
// Every scalar a combining mark (Mn, Mc, Me).
bool isCombiningMarks(std::string_view character);
// General category L or M; Nd.
bool isLetterOrMark(char32_t scalar);
bool isDecimalDigit(char32_t scalar);

// The white-space-and-newline class: category Z, U+000A to U+000D, U+0085.
bool isTrimmable(char32_t scalar);
std::string_view trimmed(std::string_view text);

// Full lower-casing, the same in every locale.
std::string lowercased(std::string_view text);

} // namespace orvanta::TextCharacters
