// How synthesis cuts text into words, one rule for the inline-pronunciation
// pass, which numbers the words, and for the chunker, which gives each numbered
// word its pronunciation: a word is a run of letters, numbers, apostrophes and
// emoji, which combining marks after it continue; white space ends it, and any
// other character ends it and stands alone as punctuation.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvanta::TextWords {

// One of the six apostrophe-like characters.
bool isApostrophe(std::string_view character);
// A letter, a number, an apostrophe or an emoji.
bool isWordCharacter(std::string_view character);
// A word character, or marks that continue the word before them.
bool continuesWord(std::string_view character);

// Follows text one character (grapheme cluster) at a time.
class Splitter {
public:
    enum class Role { startsWord, continuesWord, space, punctuation };

    // What the character does, given the characters before it.
    Role roleOf(std::string_view character) const;
    Role add(std::string_view character);

    bool inWord() const { return m_inWord; }
    // The words begun so far.
    int words() const { return m_words; }

private:
    bool m_inWord = false;
    int m_words = 0;
};

// A word or a punctuation character of a text: its bytes from offset on.
struct Piece {
    std::size_t offset;
    std::size_t length;
    bool isWord;
};

// The words and punctuation of valid UTF-8 text, in order; white space is
// left out.
std::vector<Piece> split(std::string_view text);

// How a piece of text meets what is written directly before and after it.
struct Edges {
    // Its first character would continue a word written before it.
    bool continuesWordBefore = false;
    // It ends inside a word, which a word character after it would continue.
    bool endsInWord = false;
};
Edges edgesOf(std::string_view text);

} // namespace orvanta::TextWords
