// One piece of text that a single model prediction speaks: its words, its
// words and kept punctuation in text order, and the vocabulary tokens of them.
#pragma once

#include <string>
#include <vector>

namespace orvanta {

struct TextChunk {
    // The words that received tokens, apostrophes written "'".
    std::vector<std::string> words;
    // Those words and the kept punctuation characters, interleaved in text order.
    std::vector<std::string> atoms;
    // Each word's tokens, one " " between two consecutive words, and each kept
    // punctuation character as a token of its own.
    std::vector<std::string> phonemes;
    // Both 0 in every chunk the chunker makes.
    float totalFrames = 0;
    int pauseAfterMs = 0;
    // The atoms joined for display, trimmed.
    std::string text;

    bool operator==(const TextChunk&) const = default;
};

} // namespace orvanta
