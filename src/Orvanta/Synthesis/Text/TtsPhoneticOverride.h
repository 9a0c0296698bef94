// One inline pronunciation taken from the text, "[word](/phonemes/)": the
// phonemes, and the running index of the word in the preprocessed text that
// they replace.
#pragma once

#include <string>
#include <vector>

namespace orvanta {

struct TtsPhoneticOverride {
    // 0-based index, among all words of the preprocessed text, of the first
    // word of the markup's word.
    int wordIndex = 0;
    // The phonemes cut at white space; a single piece when there are fewer than two.
    std::vector<std::string> tokens;
    // The phonemes one Unicode scalar at a time, white space included.
    std::vector<std::string> scalarTokens;
    // The text between the slashes, trimmed.
    std::string raw;
    // The bracketed word, trimmed, in normalisation form C.
    std::string word;

    bool operator==(const TtsPhoneticOverride&) const = default;
};

} // namespace orvanta
