/*
 * Turns text into word and punctuation atoms, finds the phoneme tokens of each word, and counts
 * the tokens a piece of text will need. A word is split off by tokenizeAtoms, reduced to a lookup
 * key by normalize, and resolved by resolvePhonemes, which tries the lexicons, then espeak-ng,
 * then number spelling, then letter names. Tokens are held to the allowed vocabulary, and an empty
 * result generally means that a source has failed. Counting uses the same steps as chunk building,
 * so the two must change together.
 */
#include "Orvanta/Synthesis/Text/KokoroChunkerWords.h"

#include <charconv>
#include <memory>

#include "Orvanta/Synthesis/Text/EspeakG2P.h"
#include "Orvanta/Synthesis/Text/NumberSpelling.h"
#include "Orvanta/Synthesis/Text/PhonemeMapper.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TextWords.h"

namespace orvanta::KokoroChunker {
namespace {

constexpr std::string_view espeakVoice = "en-us";

// Keeps the order and drops tokens outside the vocabulary. The result may be empty, which callers
// take as "no pronunciation".
std::vector<std::string> filtered(const std::vector<std::string>& tokens, const PhonemeSet& allowed)
{
    std::vector<std::string> kept;
    kept.reserve(tokens.size());
    for (const auto& token : tokens) {
        if (allowed.contains(token))
            kept.push_back(token);
    }
    return kept;
}

// The pointer refers into the lexicon itself, so it is valid only while that entry stays in place;
// null when the word is absent.
const std::vector<std::string>* lexiconEntry(const PhonemeLexicon& lexicon, const std::string& word)
{
    const auto found = lexicon.find(word);
    return found == lexicon.end() ? nullptr : &found->second;
}

// espeak-ng's reading of a word in vocabulary tokens; empty when it has none.
std::vector<std::string> espeakTokens(const std::string& word, const PhonemeSet& allowed)
{
    const auto ipa = EspeakG2P::shared().phonemize(word, espeakVoice);
    return ipa ? PhonemeMapper::mapIPAPieces(*ipa, allowed) : std::vector<std::string>();
}

// Tokens of one spelled-out number word; empty when it fails.
std::vector<std::string> spelledWordTokens(
    const std::string& spelled, const PhonemeLexicon& lexicon, const PhonemeSet& allowed)
{
    // The first source that has the word decides. If its tokens are then all filtered out, the
    // result is empty and the later sources are not tried.
    std::vector<std::string> taken;
    if (const auto* entry = lexicon.empty() ? nullptr : lexiconEntry(lexicon, spelled))
        taken = *entry;
    else if (auto mapped = espeakTokens(spelled, allowed); !mapped.empty())
        taken = std::move(mapped);
    else if (const auto* letter = lexiconEntry(letterPronunciations(), spelled))
        taken = *letter;
    return filtered(taken, allowed);
}

// All or nothing: one word without tokens fails the whole number, so a number is never read with a
// part left out. For "42" spelled as "forty-two", the tokens of "forty" and "two" are joined by a
// space token.
std::optional<std::vector<std::string>> spelledNumberTokens(
    const std::string& normalized, const PhonemeLexicon& lexicon, const PhonemeSet& allowed)
{
    const auto spelled = spelledOutTokens(normalized);
    if (!spelled)
        return std::nullopt;
    std::vector<std::string> joined;
    for (const auto& word : *spelled) {
        auto tokens = spelledWordTokens(word, lexicon, allowed);
        if (tokens.empty())
            return std::nullopt;
        if (!joined.empty())
            joined.emplace_back(" ");
        joined.insert(joined.end(), tokens.begin(), tokens.end());
    }
    // The words were filtered already; this pass removes the joining spaces when the vocabulary
    // has no space token.
    auto kept = filtered(joined, allowed);
    return kept.empty() ? std::nullopt : std::optional(std::move(kept));
}

} // namespace

bool isWordCharacter(std::string_view character)
{
    return TextWords::isWordCharacter(character);
}

// Punctuation is kept as written, while apostrophes inside words all become "'", so that a word
// typed with another apostrophe finds the same lexicon entry.
std::vector<AtomToken> tokenizeAtoms(std::string_view text)
{
    std::vector<AtomToken> atoms;
    for (const TextWords::Piece& piece : TextWords::split(text)) {
        const std::string_view written = text.substr(piece.offset, piece.length);
        if (!piece.isWord) {
            atoms.push_back({ std::string(written), AtomKind::punctuation });
            continue;
        }
        std::string word;
        word.reserve(written.size());
        for (std::string_view character : TextCharacters::characters(written))
            word += TextWords::isApostrophe(character) ? std::string_view("'") : character;
        atoms.push_back({ std::move(word), AtomKind::word });
    }
    return atoms;
}

// Gives the lookup key: lowercase letters, marks, decimal digits and "'", with everything else
// removed, so "U.S." becomes "us". The key can be empty, and callers must test for that before
// they resolve it.
std::string normalize(std::string_view word)
{
    std::string normalized;
    for (char32_t scalar : TextCharacters::scalars(TextCharacters::lowercased(word))) {
        if (TextCharacters::isLetterOrMark(scalar) || TextCharacters::isDecimalDigit(scalar) || scalar == U'\'')
            normalized += TextCharacters::utf8(scalar);
    }
    return normalized;
}

// Returns the tokens of the first source that gives any, or nothing, in which case the key is
// added to missing. An exception from espeak-ng passes through to the caller.
std::optional<std::vector<std::string>> resolvePhonemes(const std::string& word, const std::string& normalized,
    const PhonemeLexicon& lexicon, const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed,
    std::set<std::string>& missing)
{
    const std::vector<std::string>* entry = nullptr;
    // The exact spelling goes first, so "US" can have an entry of its own; then "us" is tried
    // here, and only after that in the ordinary lexicon.
    if (!caseSensitiveLexicon.empty()) {
        entry = lexiconEntry(caseSensitiveLexicon, word);
        if (entry == nullptr)
            entry = lexiconEntry(caseSensitiveLexicon, normalized);
    }
    if (entry == nullptr && !lexicon.empty())
        entry = lexiconEntry(lexicon, normalized);
    if (entry != nullptr) {
        // A word the lexicon knows is never guessed at.
        auto kept = filtered(*entry, allowed);
        if (kept.empty()) {
            missing.insert(normalized);
            return std::nullopt;
        }
        return kept;
    }
    // Number spelling and letter names are reached only when espeak-ng gives nothing that maps to
    // the vocabulary.
    if (auto mapped = espeakTokens(normalized, allowed); !mapped.empty())
        return filtered(mapped, allowed);
    if (auto spelled = spelledNumberTokens(normalized, lexicon, allowed))
        return spelled;
    if (const auto* letter = lexiconEntry(letterPronunciations(), normalized)) {
        if (auto kept = filtered(*letter, allowed); !kept.empty())
            return kept;
    }
    missing.insert(normalized);
    return std::nullopt;
}

// Gives the lowercase words of a number, or nothing when the key holds anything but decimal digits
// or cannot be spelled.
std::optional<std::vector<std::string>> spelledOutTokens(const std::string& normalized)
{
    if (normalized.empty())
        return std::nullopt;
    for (char32_t scalar : TextCharacters::scalars(normalized)) {
        if (!TextCharacters::isDecimalDigit(scalar))
            return std::nullopt;
    }
    int64_t value = 0;
    const char* end = normalized.data() + normalized.size();
    // Takes ASCII digits only, and must use up the whole key. Leading zeros are lost, so "007" is
    // 7, and a value above 9223372036854775807 is out of range and gives nothing.
    const auto parsed = std::from_chars(normalized.data(), end, value);
    const auto text = parsed.ec == std::errc() && parsed.ptr == end ? NumberSpelling::spelledOut(value) : std::nullopt;
    if (!text)
        return std::nullopt;
    std::vector<std::string> words;
    std::string piece;
    const std::string lowered = TextCharacters::lowercased(*text);
    for (std::string_view character : TextCharacters::characters(lowered)) {
        // Hyphens and white space both end a word: "one hundred twenty-three" gives four words,
        // each of which can be looked up alone.
        if (character == "-" || TextCharacters::isTrimmable(TextCharacters::firstScalar(character))) {
            if (!piece.empty())
                words.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += character;
        }
    }
    if (!piece.empty())
        words.push_back(std::move(piece));
    return words.empty() ? std::nullopt : std::optional(std::move(words));
}

const PhonemeLexicon& letterPronunciations()
{
    static const PhonemeLexicon letters {
        { "a", { "e", "\u026A" } },
        { "b", { "b", "i" } },
        { "c", { "s", "i" } },
        { "d", { "d", "i" } },
        { "e", { "i" } },
        { "f", { "\u025B", "f" } },
        { "g", { "\u02A4", "i" } },
        { "h", { "e", "\u026A", "\u02A7" } },
        { "i", { "a", "\u026A" } },
        { "j", { "\u02A4", "e" } },
        { "k", { "k", "e" } },
        { "l", { "\u025B", "l" } },
        { "m", { "\u025B", "m" } },
        { "n", { "\u025B", "n" } },
        { "o", { "o" } },
        { "p", { "p", "i" } },
        { "q", { "k", "j", "u" } },
        { "r", { "\u0251", "r" } },
        { "s", { "\u025B", "s" } },
        { "t", { "t", "i" } },
        { "u", { "j", "u" } },
        { "v", { "v", "i" } },
        { "w", { "d", "\u028C", "b", "\u0259l", "j", "u" } },
        { "x", { "\u025B", "k", "s" } },
        { "y", { "w", "a", "\u026A" } },
        { "z", { "z", "i" } },
    };
    return letters;
}

// Tokens that are already in the vocabulary win, even if only some of them are; the others are
// then dropped. Mapping them as IPA comes next, and scalarTokens are the last resort. An empty
// result sends the word back to the ordinary lookup.
std::vector<std::string> resolveOverride(const TtsPhoneticOverride& phoneticOverride, const PhonemeSet& allowed)
{
    if (auto kept = filtered(phoneticOverride.tokens, allowed); !kept.empty())
        return kept;
    if (auto mapped = PhonemeMapper::mapIPA(phoneticOverride.tokens, allowed); !mapped.empty())
        return mapped;
    if (!phoneticOverride.scalarTokens.empty())
        return PhonemeMapper::mapIPA(phoneticOverride.scalarTokens, allowed);
    return {};
}

// A result above capacity says only that the text does not fit, as counting stops there.
int tokenCountForSegment(std::string_view text, const PhonemeLexicon& lexicon,
    const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed, int capacity)
{
    return countSegment(text, lexicon, caseSensitiveLexicon, allowed, capacity).tokens;
}

// Joins two counts as if their texts were counted together, with one more token where a word meets
// a word: 5 and 4 give 10. With a comma between them it is 5 + 1 + 4, also 10, but with no space.
// A count without atoms changes nothing on either side.
SegmentCount SegmentCount::then(const SegmentCount& next) const
{
    const bool spaceBetween = last == Atom::word && next.first == Atom::word;
    return { tokens + next.tokens + (spaceBetween ? 1 : 0), first == Atom::none ? next.first : first,
        next.last == Atom::none ? last : next.last };
}

SegmentCount countSegment(std::string_view text, const PhonemeLexicon& lexicon,
    const PhonemeLexicon& caseSensitiveLexicon, const PhonemeSet& allowed, int capacity)
{
    // Filled but not reported: buildChunks resolves the same words later and logs the missing
    // ones, so each is not warned about twice.
    std::set<std::string> missing;
    SegmentCount count;
    for (const auto& atom : tokenizeAtoms(text)) {
        SegmentCount added;
        if (atom.kind == AtomKind::punctuation) {
            if (!allowed.contains(atom.text))
                continue;
            added = { 1, SegmentCount::Atom::punctuation, SegmentCount::Atom::punctuation };
        } else {
            const std::string normalized = normalize(atom.text);
            if (normalized.empty())
                continue;
            const auto tokens = resolvePhonemes(atom.text, normalized, lexicon, caseSensitiveLexicon, allowed, missing);
            // A skipped word leaves the last atom as it was, so its neighbours are counted with
            // one space between them, just as ChunkBuilder joins them.
            if (!tokens)
                continue;
            added = { static_cast<int>(tokens->size()), SegmentCount::Atom::word, SegmentCount::Atom::word };
        }
        count = count.then(added);
        // The caller needs to know only that the text is too long, and stopping here saves
        // resolving the rest of it.
        if (count.tokens > capacity)
            return count;
    }
    return count;
}

} // namespace orvanta::KokoroChunker
