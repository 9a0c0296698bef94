/*
 * Splits text into sentences, merges the short ones, cuts long segments after clause punctuation,
 * and packs each word's phoneme tokens into chunks. Every word is resolved twice: once while
 * segments are measured, and again when buildChunks makes the tokens that are returned. A
 * Resolution carries the lexicons and vocabulary through one call. It also holds a word index and
 * an override position that run on from segment to segment, so segments must be built one after
 * another in text order. ChunkBuilder has the last say on chunk limits, because it sees the tokens
 * actually used, overrides included.
 */
#include "Orvanta/Synthesis/Text/KokoroChunker.h"

#include <algorithm>
#include <memory>
#include <set>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Synthesis/Text/KokoroChunkerWords.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TextWords.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Platform/Base/Log.h"

namespace orvanta::KokoroChunker {
namespace {

// Boundary ids at both ends of a model input, and headroom for the tokens
// that the vocabulary drops.
constexpr int boundaryTokens = 2;
constexpr int languageTokens = 1;
constexpr int headroomTokens = 12;
constexpr int overridesListedAtMost = 5;

const AppLogger& logger()
{
    static const AppLogger instance("com.orvanta.tts", "KokoroChunker");
    return instance;
}

// The budget of one call: what a chunk may hold and what merged short sentences may.
struct Budget {
    // At least 1, however small the caller's target is.
    int capacity;
    // Between 1 and capacity, so a merge that stays within it also fits one chunk.
    int mergeThreshold;
};

// What one call resolves against, and the counters that run over all its segments.
struct Resolution {
    const PhonemeLexicon& lexicon;
    const PhonemeLexicon& caseSensitiveLexicon;
    const PhonemeSet& allowed;
    // A copy that chunk sorts by wordIndex; overrideTokens relies on that order to walk it once
    // from front to back.
    std::vector<TtsPhoneticOverride> overrides;
    // Index of the current word in the whole text, not in its segment. It also advances over words
    // that give no tokens, since overrides number the words of the text.
    int wordIndex = 0;
    // The first override not yet used or passed over. It only moves forward.
    size_t overrideIndex = 0;

    // Counts with the lexicon or fallback tokens and does not look at overrides, so it leaves the
    // two counters alone and can be called in any order.
    SegmentCount count(std::string_view text, int capacity) const
    {
        return countSegment(text, lexicon, caseSensitiveLexicon, allowed, capacity);
    }
};

// A sentence, clause or merge of them, counted once: a merge adds the counts
// of its parts, which is what counting the joined text gives, since a join
// never runs two words into one.
struct Segment {
    std::string text;
    SegmentCount count;
    TextWords::Edges edges;
};

// Counting stops once it passes capacity, so a count above capacity means only "too long" and is
// not the full length.
Segment segmentOf(std::string_view text, const Resolution& resolution, int capacity)
{
    return { std::string(text), resolution.count(text, capacity), TextWords::edgesOf(text) };
}

// True when the piece begins with punctuation that attaches to the text before it. Straight quotes
// are in the set, while an opening curly quote is not and so gets a space before it.
bool joinsWithoutSpace(std::string_view piece)
{
    static const std::set<std::string_view> characters { ",", ";", ":", "!", "?", ".", "\u2026", "\u2014", "\u2013",
        "'", "\"", ")", "]", "}", "\u201D", "\u2019" };
    const auto all = TextCharacters::characters(piece);
    return !all.empty() && characters.contains(all.front());
}

// Rebuilds readable text from atoms: "Hello" and "," give "Hello,", and adding "world" gives
// "Hello, world". Blank pieces change nothing, and the first piece gets no space before it.
std::string appendSegment(std::string text, std::string_view piece)
{
    const std::string_view trimmedPiece = TextCharacters::trimmed(piece);
    if (trimmedPiece.empty())
        return text;
    if (text.empty())
        return std::string(trimmedPiece);
    if (!joinsWithoutSpace(trimmedPiece))
        text += ' ';
    text += trimmedPiece;
    return text;
}

// The same join of two trimmed segments, but where the piece would continue
// the text's last word ("no.'" and "'Yes"): those keep a space between them,
// so that the words are the ones the text had.
void appendSegment(Segment& segment, const Segment& piece)
{
    if (piece.text.empty())
        return;
    // An empty segment takes the piece as it is, with no leading space.
    if (!segment.text.empty()
        && (!joinsWithoutSpace(piece.text) || (segment.edges.endsInWord && piece.edges.continuesWordBefore)))
        segment.text += ' ';
    segment.text += piece.text;
    // The space written into the text and the space token are separate matters: then() adds a
    // token only where a word meets a word, so "Wait." and "Go." gain a space in the text but none
    // in the count if "." is a token.
    segment.count = segment.count.then(piece.count);
    // Only the right-hand edge has to follow the join. continuesWordBefore is read from the piece
    // being added, never from the segment that collects the pieces.
    segment.edges.endsInWord = piece.edges.endsInWord;
}

// Covers line feed to carriage return, next line, and the line and paragraph separators. A
// character of several scalars is judged by its first.
bool isLineBreak(std::string_view character)
{
    const char32_t first = TextCharacters::firstScalar(character);
    return (first >= 0x0A && first <= 0x0D) || first == 0x85 || first == 0x2028 || first == 0x2029;
}

// The Unicode sentence rules end a sentence at a line feed, so a sentence wrapped over two lines
// would be cut in half without this step. A run of breaks becomes one space: "a\n\nb" gives the
// pieces "a" and "b", then "a b". Breaks at either end leave nothing behind.
std::string collapseNewlines(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t pieceStart = 0;
    bool hasLineBreak = false;
    size_t offset = 0;
    for (std::string_view character : TextCharacters::characters(text)) {
        if (isLineBreak(character)) {
            hasLineBreak = true;
            if (offset > pieceStart)
                pieces.push_back(text.substr(pieceStart, offset - pieceStart));
            pieceStart = offset + character.size();
        }
        offset += character.size();
    }
    if (!hasLineBreak)
        return std::string(text);
    if (text.size() > pieceStart)
        pieces.push_back(text.substr(pieceStart));
    std::string joined;
    for (std::string_view piece : pieces) {
        if (!joined.empty())
            joined += ' ';
        joined += piece;
    }
    return joined;
}

std::unique_ptr<icu::BreakIterator> makeBreaks(bool sentences)
{
    UErrorCode status = U_ZERO_ERROR;
    // English rules, which also keep "Mr." and the like inside a sentence.
    const icu::Locale english("en@ss=standard");
    std::unique_ptr<icu::BreakIterator> made(sentences ? icu::BreakIterator::createSentenceInstance(english, status)
                                                       : icu::BreakIterator::createWordInstance(english, status));
    if (U_FAILURE(status) || !made)
        throw std::runtime_error("Unicode break rules are missing");
    return made;
}

// Break iterators keep the text they walk, so each thread has its own.
thread_local std::unique_ptr<icu::BreakIterator> threadSentenceBreaks;
thread_local std::unique_ptr<icu::BreakIterator> threadWordBreaks;

// Creates the iterator on a thread's first use and reuses it afterwards; if creation throws, the
// slot stays empty and the next call tries again. As the iterator is shared within the thread, a
// visit callback must not start another walk of the same kind, which would replace the text under
// the outer one.
icu::BreakIterator& breaks(bool sentences)
{
    auto& iterator = sentences ? threadSentenceBreaks : threadWordBreaks;
    if (!iterator)
        iterator = makeBreaks(sentences);
    return *iterator;
}

// Calls visit(start, end, ruleStatus) for each piece of text between two breaks.
template <typename Visit> void forEachBreak(bool sentences, std::string_view text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    // The text is read in place as UTF-8, so the positions passed to visit are byte offsets that
    // can be used directly with substr.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    icu::BreakIterator& iterator = breaks(sentences);
    iterator.setText(utext, status);
    // If the text cannot be set, visit is never called. Both callers then treat the whole text as
    // one piece.
    if (U_SUCCESS(status)) {
        int32_t start = iterator.first();
        for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; end = iterator.next()) {
            visit(static_cast<size_t>(start), static_cast<size_t>(end), iterator.getRuleStatus());
            start = end;
        }
    }
    iterator.setText(icu::UnicodeString());
    utext_close(utext);
}

// Sentence ends where the sentence rules put them, moved back to the start of
// a word that they would cut ("ended.'|Cause": the apostrophe begins the
// word), or dropped when that word began the sentence.
std::vector<size_t> sentenceEnds(std::string_view text)
{
    std::vector<size_t> ends;
    const auto words = TextWords::split(text);
    auto word = words.begin();
    forEachBreak(true, text, [&](size_t, size_t end, int32_t) {
        // Words and breaks both come in ascending order, so one forward pass over the words serves
        // all the breaks. The loop stops at the first word that ends after this break.
        while (word != words.end() && word->offset + word->length <= end)
            ++word;
        // In "ended.'Cause" a break at 7 falls inside the word that starts at 6, so the end moves
        // back to 6 and the apostrophe stays with its word. The end of the text itself is never
        // moved.
        if (word != words.end() && word->isWord && word->offset < end && end < text.size())
            end = word->offset;
        // An end moved back onto the previous one would make an empty sentence, so it is dropped
        // and the sentence runs on to the next break.
        if (end > (ends.empty() ? 0 : ends.back()))
            ends.push_back(end);
    });
    // The last end must be the end of the text, or its tail would be lost. This also covers a walk
    // that gave no breaks.
    if (ends.empty() || ends.back() != text.size())
        ends.push_back(text.size());
    return ends;
}

// The sentences are trimmed copies, with blank ones dropped. The result is never empty: text with
// nothing but white space comes back whole, and segmentsOf filters it out.
std::vector<std::string> splitIntoSentences(std::string_view text)
{
    std::vector<std::string> sentences;
    size_t start = 0;
    for (const size_t end : sentenceEnds(text)) {
        if (const std::string_view sentence = TextCharacters::trimmed(text.substr(start, end - start));
            !sentence.empty())
            sentences.emplace_back(sentence);
        start = end;
    }
    if (sentences.empty())
        sentences.emplace_back(text);
    return sentences;
}

// Collects neighbouring short sentences greedily, in order. With a threshold of 50 and sentences
// of 20, 25, 10 and 60 tokens that need no space token between them, 20 and 25 merge to 45, 10
// would make 55 and starts a new buffer, and 60 stands alone: 45, 10, 60.
std::vector<Segment> mergeShortSentences(
    const std::vector<std::string>& sentences, const Resolution& resolution, const Budget& budget)
{
    std::vector<Segment> merged;
    Segment buffer;
    bool didMerge = false;
    auto flushBuffer = [&] {
        if (!buffer.text.empty())
            merged.push_back(std::move(buffer));
        // A moved-from segment has no dependable content, so the buffer is reset before the next
        // sentence is tested against it.
        buffer = Segment();
    };
    for (const auto& sentence : sentences) {
        const std::string_view trimmedSentence = TextCharacters::trimmed(sentence);
        if (trimmedSentence.empty())
            continue;
        Segment counted = segmentOf(trimmedSentence, resolution, budget.capacity);
        // A count that was cut off early is above capacity and so above the threshold as well. It
        // always lands here, and partial counts never enter a sum. The buffer is flushed first to
        // keep the text order.
        if (counted.count.tokens > budget.mergeThreshold) {
            flushBuffer();
            merged.push_back(std::move(counted));
        } else if (buffer.text.empty()) {
            buffer = std::move(counted);
        } else if (buffer.count.then(counted.count).tokens <= budget.mergeThreshold) {
            appendSegment(buffer, counted);
            didMerge = true;
        } else {
            flushBuffer();
            buffer = std::move(counted);
        }
    }
    flushBuffer();
    if (didMerge)
        logger().debug(fmt::format(
            "Merged short sentences into {} segments (threshold={} tokens)", merged.size(), budget.mergeThreshold));
    return merged;
}

bool holdsDelimiter(std::string_view token)
{
    return token.find_first_of(",;:") != std::string_view::npos;
}

// Cuts after commas, semicolons and colons that the word rules see as separate tokens. The comma
// in "1,000" is part of a number token, whose status is not below UBRK_WORD_NONE_LIMIT, so the
// number stays whole.
std::vector<std::string> splitByPunctuation(std::string_view text)
{
    std::vector<std::string> fragments;
    if (text.empty())
        return fragments;
    size_t start = 0;
    auto append = [&](size_t end) {
        if (const std::string_view fragment = TextCharacters::trimmed(text.substr(start, end - start));
            !fragment.empty())
            fragments.emplace_back(fragment);
    };
    forEachBreak(false, text, [&](size_t tokenStart, size_t tokenEnd, int32_t ruleStatus) {
        const bool isPunctuation = ruleStatus < UBRK_WORD_NONE_LIMIT;
        // Tokens already taken into the previous fragment are skipped by the tokenEnd test. In
        // "well;, yes" the ";" ends at 5 and the following ", " moves the cut to 7, so the comma
        // that ends at 6 must not cut again.
        if (!isPunctuation || tokenEnd <= start || !holdsDelimiter(text.substr(tokenStart, tokenEnd - tokenStart)))
            return;
        size_t end = tokenEnd;
        const std::string_view rest = text.substr(end);
        if (rest.starts_with(": ") || rest.starts_with("; ") || rest.starts_with(", "))
            end += 2;
        append(end);
        start = end;
    });
    if (start < text.size())
        append(text.size());
    if (fragments.empty())
        fragments.emplace_back(text);
    return fragments;
}

// Packs clause fragments back together up to capacity, so that a long sentence is cut as few times
// as this order allows. With capacity 100 and fragments of 60, 30 and 40 tokens, the first two
// make 90 and the third starts a new segment. An empty result tells segmentsOf to keep the segment
// whole.
std::vector<Segment> reassembleFragments(
    const std::vector<std::string>& fragments, const Resolution& resolution, int capacity)
{
    std::vector<Segment> segments;
    Segment current;
    auto flushCurrent = [&] {
        if (!current.text.empty())
            segments.push_back(std::move(current));
        current = Segment();
    };
    for (const auto& fragment : fragments) {
        const std::string_view trimmedFragment = TextCharacters::trimmed(fragment);
        if (trimmedFragment.empty())
            continue;
        Segment counted = segmentOf(trimmedFragment, resolution, capacity);
        if (!current.text.empty() && current.count.then(counted.count).tokens > capacity) {
            flushCurrent();
            // The pieces gathered so far can be thrown away, because the caller still holds the
            // whole segment and passes that on instead.
            if (counted.count.tokens > capacity)
                return {};
            current = std::move(counted);
        } else {
            appendSegment(current, counted);
        }
    }
    flushCurrent();
    return segments;
}

// The chunks of one segment as they are built.
class ChunkBuilder {
public:
    explicit ChunkBuilder(int capacity)
        : m_capacity(capacity)
    {
    }

    // The caller has already checked that the character is in the vocabulary. It costs one token,
    // and clearing m_afterWord means that addWord puts no space token of its own before the next
    // word.
    void addPunctuation(const std::string& character)
    {
        if (m_count + 1 > m_capacity && !m_chunk.phonemes.empty())
            flushChunk();
        m_chunk.phonemes.push_back(character);
        m_chunk.atoms.push_back(character);
        m_count += 1;
        m_afterWord = false;
    }

    // Adds a whole word; its tokens are never divided between two chunks.
    void addWord(const std::string& word, const std::vector<std::string>& tokens)
    {
        const int size = static_cast<int>(tokens.size());
        // The space before the word must be counted too. With capacity 10 and 6 tokens held after
        // a word, 4 more make 11 with the space, so the word opens a new chunk, where it takes
        // only 4.
        if (m_count + size + (m_afterWord ? 1 : 0) > m_capacity && !m_chunk.phonemes.empty())
            flushChunk();
        // Has to be tested after the flush, which clears the flag; otherwise a new chunk would
        // begin with a space token.
        if (m_afterWord) {
            m_chunk.phonemes.emplace_back(" ");
            m_count += 1;
        }
        m_chunk.phonemes.insert(m_chunk.phonemes.end(), tokens.begin(), tokens.end());
        m_count += size;
        m_chunk.words.push_back(word);
        m_chunk.atoms.push_back(word);
        m_afterWord = true;
    }

    // Must be the last call on a builder: it closes the open chunk and moves all the chunks out.
    std::vector<TextChunk> finish()
    {
        flushChunk();
        return std::move(m_chunks);
    }

private:
    void flushChunk()
    {
        if (m_chunk.phonemes.empty())
            return;
        if (m_chunk.phonemes.back() == " ")
            m_chunk.phonemes.pop_back();
        // The chunk's text is rebuilt from the atoms that were added, so words without tokens and
        // punctuation outside the vocabulary do not appear in it.
        std::string text;
        for (const auto& atom : m_chunk.atoms)
            text = appendSegment(std::move(text), atom);
        m_chunk.text = TextCharacters::trimmed(text);
        m_chunks.push_back(std::move(m_chunk));
        m_chunk = TextChunk();
        m_count = 0;
        m_afterWord = false;
    }

    int m_capacity;
    std::vector<TextChunk> m_chunks;
    TextChunk m_chunk;
    // Tokens in m_chunk, including the spaces between words.
    int m_count = 0;
    bool m_afterWord = false;
};

// The tokens of the override that names the current word, if one does and
// gives valid tokens; stale overrides are passed over.
std::optional<std::vector<std::string>> overrideTokens(Resolution& resolution)
{
    // Relies on overrides sorted by wordIndex and on a word index that only rises. With overrides
    // for words 2, 2 and 5, word 2 takes the first, word 3 passes over the second as stale, and
    // the third waits for word 5.
    while (resolution.overrideIndex < resolution.overrides.size()) {
        const TtsPhoneticOverride& candidate = resolution.overrides[resolution.overrideIndex];
        if (candidate.wordIndex > resolution.wordIndex)
            return std::nullopt;
        // Counted as used before its tokens are checked, so an override that gives nothing is
        // reported here and not again as unused.
        ++resolution.overrideIndex;
        if (candidate.wordIndex < resolution.wordIndex) {
            logger().error(fmt::format("Skipping stale phonetic override for word: {} (index {})",
                platform::privateText(candidate.word), candidate.wordIndex));
            continue;
        }
        auto tokens = resolveOverride(candidate, resolution.allowed);
        if (!tokens.empty())
            return tokens;
        logger().warning(fmt::format(
            "Phonetic override for word index {} (word: {}) produced no valid tokens; falling back to lexicon",
            candidate.wordIndex, platform::privateText(candidate.word)));
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<TextChunk> buildChunks(std::string_view segment, Resolution& resolution, int capacity)
{
    ChunkBuilder builder(capacity);
    std::set<std::string> missing;
    for (const auto& atom : tokenizeAtoms(segment)) {
        if (atom.kind == AtomKind::punctuation) {
            // Punctuation outside the vocabulary is dropped and does not move the word index.
            if (resolution.allowed.contains(atom.text))
                builder.addPunctuation(atom.text);
            continue;
        }
        const std::string normalized = normalize(atom.text);
        // A word with nothing to pronounce still takes up an index, or every later override would
        // name the wrong word.
        if (normalized.empty()) {
            ++resolution.wordIndex;
            continue;
        }
        // An override goes before every other source. Without one, the word is resolved as it was
        // during counting, and this time the words that gave no tokens are gathered for one
        // warning per segment.
        auto tokens = overrideTokens(resolution);
        if (!tokens)
            tokens = resolvePhonemes(atom.text, normalized, resolution.lexicon, resolution.caseSensitiveLexicon,
                resolution.allowed, missing);
        if (tokens)
            builder.addWord(atom.text, *tokens);
        ++resolution.wordIndex;
    }
    if (!missing.empty()) {
        std::string words;
        for (const auto& word : missing)
            words += (words.empty() ? "" : ", ") + word;
        logger().warning("Missing phoneme entries for: " + platform::privateText(words));
    }
    return builder.finish();
}

// Sentences, merged while short, and any merged segment over capacity cut
// after its clause punctuation where that brings the pieces within it.
std::vector<Segment> segmentsOf(std::string_view text, const Resolution& resolution, const Budget& budget)
{
    std::vector<std::string> sentences;
    // The sentences own their text, so the collapsed string they were cut from need not outlive
    // this expression.
    for (auto& sentence : splitIntoSentences(collapseNewlines(text))) {
        if (const std::string_view kept = TextCharacters::trimmed(sentence); !kept.empty())
            sentences.emplace_back(kept);
    }
    if (sentences.empty()) {
        logger().info("Kokoro chunker produced no segments after refinement");
        return {};
    }
    std::vector<Segment> merged = mergeShortSentences(sentences, resolution, budget);
    std::vector<Segment> segments;
    for (size_t index = 0; index < merged.size(); ++index) {
        if (merged[index].count.tokens <= budget.capacity) {
            segments.push_back(std::move(merged[index]));
            continue;
        }
        auto pieces = reassembleFragments(splitByPunctuation(merged[index].text), resolution, budget.capacity);
        // No usable split at clause punctuation: the segment goes on whole, and ChunkBuilder cuts
        // it between words.
        if (pieces.empty()) {
            logger().error(fmt::format(
                "segmentsByPeriodsSplit[{}]: no punctuation-based split within capacity; deferring to chunk builder",
                index));
            segments.push_back(std::move(merged[index]));
        } else {
            std::move(pieces.begin(), pieces.end(), std::back_inserter(segments));
        }
    }
    return segments;
}

// After the last segment, whatever lies from overrideIndex onwards was never reached, such as an
// override for word 12 in a text of ten words. At most five are named.
void reportUnusedOverrides(const Resolution& resolution)
{
    if (resolution.overrideIndex >= resolution.overrides.size())
        return;
    std::string words;
    const size_t end = std::min(resolution.overrides.size(), resolution.overrideIndex + overridesListedAtMost);
    for (size_t index = resolution.overrideIndex; index < end; ++index)
        words += (words.empty() ? "" : ", ") + resolution.overrides[index].word;
    logger().warning("Unused phonetic overrides for words: " + platform::privateText(words));
}

} // namespace

std::vector<TextChunk> chunk(std::string_view text, const PhonemeLexicon& wordToPhonemes,
    const PhonemeLexicon& caseSensitiveLexicon, int targetTokens, bool hasLanguageToken,
    const PhonemeSet& allowedPhonemes, const std::vector<TtsPhoneticOverride>& phoneticOverrides)
{
    // Must stay alive for the whole call, as trimmedText is a view into it.
    const std::string valid = TextCharacters::validNfc(text);
    const std::string_view trimmedText = TextCharacters::trimmed(valid);
    if (trimmedText.empty())
        return {};
    // With a target of 510 and a language token, 2 + 12 + 1 = 15 are reserved and 495 remain. A
    // target no larger than the reserve gives a capacity of 1, so the budget never reaches zero or
    // below.
    const int reserved = boundaryTokens + headroomTokens + (hasLanguageToken ? languageTokens : 0);
    const int capacity = targetTokens > reserved ? targetTokens - reserved : 1;
    const Budget budget { capacity, std::max(1, std::min(capacity, TtsConstants::shortSentenceMergeTokenThreshold)) };

    Resolution resolution { wordToPhonemes, caseSensitiveLexicon, allowedPhonemes, phoneticOverrides };
    // A stable sort keeps the caller's order among overrides for the same word, so the first one
    // given is the one tried.
    std::stable_sort(resolution.overrides.begin(), resolution.overrides.end(),
        [](const auto& left, const auto& right) { return left.wordIndex < right.wordIndex; });

    std::vector<TextChunk> chunks;
    // All segments are measured before the first is built. Measuring gets the resolution as const,
    // so the word index still stands at 0 when building begins.
    for (const auto& segment : segmentsOf(trimmedText, resolution, budget)) {
        auto built = buildChunks(segment.text, resolution, capacity);
        std::move(built.begin(), built.end(), std::back_inserter(chunks));
    }
    reportUnusedOverrides(resolution);
    return chunks;
}

} // namespace orvanta::KokoroChunker
