// The word level of the chunker: text cut into atoms (words and single
// punctuation characters), words normalised and resolved to vocabulary
// tokens, inline pronunciations turned into tokens, and the token count of a
// piece of text as the chunk builder will emit it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Orvanta/Synthesis/Text/PhonemeTypes.h"
#include "Orvanta/Synthesis/Text/TtsPhoneticOverride.h"

namespace orvanta::KokoroChunker {

enum class AtomKind { word, punctuation };

struct AtomToken {
    std::string text;
    AtomKind kind;
    bool operator==(const AtomToken&) const = default;
};

// A letter, a number, an apostrophe or an emoji.
bool isWordCharacter(std::string_view character);

// Words (apostrophes written "'") and every other non-space character as an
// atom of its own. text is valid UTF-8.
std::vector<AtomToken> tokenizeAtoms(std::string_view text);

// Lower case, keeping letters, marks, decimal digits and "'"; may be empty.
std::string normalize(std::string_view word);

// The word's tokens, all in allowed: the case-sensitive lexicon (word, then
// its normal form), the lower-case lexicon, espeak-ng, the spelled-out number,
// the letter's name. Nothing, with the normal form added to missing, when no
// source gives a token. Throws what espeak-ng's converter throws.
std::optional<std::vector<std::string>> resolvePhonemes(const std::string& word, const std::string& normalized,
    const PhonemeLexicon& lexicon, const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed,
    std::set<std::string>& missing);

// "21" -> "twenty", "one"; nothing for a word that is not all digits or
// does not fit a signed 64-bit integer.
std::optional<std::vector<std::string>> spelledOutTokens(const std::string& normalized);

// The 26 lower-case letters' names in vocabulary tokens.
const PhonemeLexicon& letterPronunciations();

// The override's own tokens that are allowed, else its tokens mapped, else
// its scalars mapped; possibly empty.
std::vector<std::string> resolveOverride(const TtsPhoneticOverride& phoneticOverride, const PhonemeSet& allowed);

// The tokens the chunk builder emits for text, overrides aside; returns as
// soon as the count passes capacity.
int tokenCountForSegment(std::string_view text, const PhonemeLexicon& lexicon,
    const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed, int capacity);

// A token count with what it needs to be joined to the count of the text
// after it: whether the first and the last atom that took tokens were words,
// between which a space token comes.
struct SegmentCount {
    enum class Atom { none, word, punctuation };
    int tokens = 0;
    Atom first = Atom::none;
    Atom last = Atom::none;

    // The count of this text followed by next, when no word runs across the
    // join. Past a capacity, only the knowledge that it is past stays true.
    SegmentCount then(const SegmentCount& next) const;
};

// tokenCountForSegment with the atoms at either end; past capacity, the ends
// are not looked for.
SegmentCount countSegment(std::string_view text, const PhonemeLexicon& lexicon,
    const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed, int capacity);

} // namespace orvanta::KokoroChunker
