// What of a word espeak-ng may be handed. The 1.51 library reads memory it has
// freed (no crash in a normal build, invalid reads under valgrind) on some
// characters of the scripts that its English voice hands to another language,
// and on words whose letters change script, where it switches language inside
// the word. Those characters never reach it, and a word is converted one run
// of a single script at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::EspeakInput {

// True for a code point the library cannot read in some context: it is left
// out of every word, but for a decimal digit, which goes as the ASCII digit
// of the same value.
bool isUnreadable(char32_t scalar);

// The pieces of word to convert one call each, in order, their results joined
// as the word's reading: each piece holds letters of one script, with digits,
// Latin and punctuation counting as one script, and marks that no letter of
// its own script comes before are left out. Empty when nothing is left to
// read.
std::vector<std::string> readableRuns(std::string_view word);

} // namespace orvanta::EspeakInput
