/*
 * Runs texts through the chunker and compares the words, tokens and text of the chunks with
 * written-out results. Two vocabularies serve this: letters() with letterTokens() gives a word one
 * readable token, so budgets can be counted by hand, while empty lexicons with englishPhonemes()
 * show full pronunciations. Texts with inline markup first pass the preprocessor, whose overrides
 * name words by number, and the chunker looks the words up by that number. A stage that splits,
 * joins or drops a word differently would therefore move a pronunciation to a neighbour.
 * readWords() pairs each spoken word with its token to make such a shift visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/KokoroChunkerWords.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"
#include "Support/LogRecorder.h"
#include "SynthesisTextFixtures.h"

namespace {

using orvanta::PhonemeLexicon;
using orvanta::PhonemeSet;
using orvanta::TextChunk;
using orvanta::TtsPhoneticOverride;
using testing_support::lexiconOf;
using Tokens = std::vector<std::string>;

// Budgets count model ids, of which 14 are not available for tokens: 124 leaves 110, 40 leaves 26,
// 20 leaves 6 and 18 leaves 4. The expected cuts in these tests follow from those differences, so
// a change to that overhead moves them.
constexpr int modelTokens = 124;

// One token per word, the word's own letter, so that chunks are easy to read.
const PhonemeLexicon& letters()
{
    // The keys are normal forms, so "Hello" is found under "hello". Apostrophes belong to the
    // word, which is why the entry is "'hi'" with its quotes and not "hi". Being static, the map
    // is built once and the returned reference stays valid.
    static const PhonemeLexicon lexicon = lexiconOf(
        { { "a", "a" }, { "b", "b" }, { "c", "c" }, { "d", "d" }, { "e", "e" }, { "f", "f" }, { "hello", "h" },
            { "world", "w" }, { "say", "s" }, { "'hi'", "i" }, { "one", "o" }, { "two", "t" }, { "three", "r" } });
    return lexicon;
}

const PhonemeSet& letterTokens()
{
    // The space is not listed, yet chunks hold it between words: the chunker adds it without
    // asking this set. The long dash is left out too, and the punctuation test relies on that to
    // see an unknown mark turn into a space.
    static const PhonemeSet tokens { "a", "b", "c", "d", "e", "f", "h", "w", "s", "i", "o", "t", "r", ",", ".", ";",
        "(", ")", "!" };
    return tokens;
}

std::vector<TextChunk> chunkLetters(
    std::string_view text, int targetTokens = modelTokens, const std::vector<TtsPhoneticOverride>& overrides = {})
{
    // Both the third argument and the fifth stay at their plain values here, so what a test sees
    // comes from letters(), letterTokens(), the budget and the overrides alone.
    return orvanta::KokoroChunker::chunk(text, letters(), {}, targetTokens, false, letterTokens(), overrides);
}

std::vector<std::string> chunkTexts(const std::vector<TextChunk>& chunks)
{
    std::vector<std::string> texts;
    for (const auto& chunk : chunks)
        texts.push_back(chunk.text);
    return texts;
}

TtsPhoneticOverride overrideOf(int wordIndex, const char* tokens, const char* word = "word")
{
    // The scalar tokens stay empty, so an override whose one token is not in the allowed set has
    // nothing to fall back on and the word keeps its usual reading.
    return { wordIndex, { tokens }, {}, tokens, word };
}

TEST(KokoroChunkerTest, OneSentenceIsOneChunkOfWordsPunctuationAndSpaces)
{
    const auto chunks = chunkLetters("Hello world.");
    ASSERT_EQ(chunks.size(), 1u);
    // The first list holds words, the second words and marks, the third tokens with the space
    // between words. Capitals survive in the words and the text, although the lookup ignores them.
    EXPECT_EQ(chunks[0],
        (TextChunk { { "Hello", "world" }, { "Hello", "world", "." }, { "h", " ", "w", "." }, 0, 0, "Hello world." }));
}

TEST(KokoroChunkerTest, PunctuationTakesOneTokenAndNoSpace)
{
    // The tokens and the text follow different spacing rules. In the text a mark joins what stands
    // before it and is followed by a space, so "(hello)" becomes "( hello)", and a word that
    // begins with an apostrophe joins the word before it, so "say 'hi'" becomes "say'hi'" while
    // its tokens keep the space. An emoji has no token and must not leave a double space, and a
    // run of line breaks counts as one space.
    const struct {
        const char* text;
        Tokens phonemes;
        const char* chunkText;
    } cases[] = {
        { "Hello, world", { "h", ",", "w" }, "Hello, world" },
        { "Hello\u2014world", { "h", " ", "w" }, "Hello world" },
        { "(hello)", { "(", "h", ")" }, "( hello)" },
        { "say 'hi'", { "s", " ", "i" }, "say'hi'" },
        { "hello \U0001F642 world", { "h", " ", "w" }, "hello world" },
        { "hello\n\r\nworld\u2028a", { "h", " ", "w", " ", "a" }, "hello world a" },
    };
    for (const auto& [text, phonemes, chunkText] : cases) {
        SCOPED_TRACE(text);
        const auto chunks = chunkLetters(text);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].phonemes, phonemes);
        EXPECT_EQ(chunks[0].text, chunkText);
    }
}

TEST(KokoroChunkerTest, BudgetsFollowTheModelInput)
{
    // 124 ids hold 110 tokens: 55 one-token words with their spaces make 109.
    std::string fiftyFive;
    for (int word = 0; word < 55; ++word)
        fiftyFive += "a ";
    // The trailing space costs nothing. One more word makes 56 tokens and 55 spaces, 111 in all,
    // which is one too many and forces the second chunk.
    EXPECT_EQ(chunkLetters(fiftyFive).size(), 1u);
    EXPECT_EQ(chunkLetters(fiftyFive + "b").size(), 2u);
    // 10 ids hold one token: every word and every mark stands alone.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d.", 10)), (Tokens { "A", "b", ".", "C", "d", "." }));
    // With 14 ids taken, 16 leave room for two tokens, while "a b" needs three. This call passes
    // true as the fifth argument, where the other calls in these tests pass false.
    EXPECT_EQ(orvanta::KokoroChunker::chunk("a b", letters(), {}, 16, true, letterTokens(), {}).size(), 2u);
    // The lowest int must neither wrap round to a huge budget, which would give one chunk, nor
    // leave no room at all: each word still gets its chunk.
    EXPECT_EQ(chunkLetters("a b", std::numeric_limits<int>::min()).size(), 2u);
    EXPECT_TRUE(chunkLetters("  \n\t ").empty());
    EXPECT_TRUE(chunkLetters("").empty());
}

TEST(KokoroChunkerTest, ShortSentencesMergeWithinTheThreshold)
{
    // Capacity 6: "a b." and "c d." (4 tokens each) don't fit together.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d. E f.", 20)), (Tokens { "A b.", "C d.", "E f." }));
    // A mark takes no space after it, so "A. B. C." costs exactly 6 tokens and fills the chunk.
    // "D." would make 8 and starts the next one.
    EXPECT_EQ(chunkTexts(chunkLetters("A. B. C. D.", 20)), (Tokens { "A. B. C.", "D." }));
    // With the full budget of 110 both sentences share one chunk, although the mark between them
    // ends a sentence.
    EXPECT_EQ(chunkTexts(chunkLetters("Hello world. Say 'hi'!")), (Tokens { "Hello world. Say'hi'!" }));
}

TEST(KokoroChunkerTest, LongSentencesAreCutAfterClausesThenBetweenWords)
{
    // Capacity 4.
    EXPECT_EQ(chunkTexts(chunkLetters("one, two; three a b", 18)), (Tokens { "one, two;", "three a", "b" }));
    // The recorder must exist before the calls it listens to. It stays in place for both of them,
    // so the absence of the message has to be checked before the second call writes it.
    testing_support::LogRecorder log;
    // "C d e f" needs 7 tokens and has no clause mark to cut at. It is cut between words, since "C
    // d" takes 3 and "C d e" would take 5, and this path logs nothing.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d e f", 18)), (Tokens { "A b.", "C d", "e f" }));
    EXPECT_FALSE(log.contains("segmentsByPeriodsSplit"));
    // A clause that alone overflows makes the whole sentence go to the chunk builder.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C, d e f", 18)), (Tokens { "A b.", "C, d", "e f" }));
    EXPECT_TRUE(log.contains("segmentsByPeriodsSplit[1]: no punctuation-based split within capacity; "
                             "deferring to chunk builder"));
}

// Ordinary texts through the stages a synthesis runs, as they were chunked
// before the merge and cut stages counted each piece only once.
TEST(KokoroChunkerTest, OrdinaryTextsChunkAsTheyAlwaysHave)
{
    struct Chunk {
        const char* text;
        size_t tokens;
        const char* phonemes; // the tokens joined
    };
    // The token count is stored beside the joined string because the string's length is in bytes
    // and a token may take several: "ʃˈɑːp?" is 6 tokens. The budget of 40 leaves 26, which "The
    // morning was cold and" fills exactly. The rest of a cut sentence is not topped up from the
    // next one: "clear." stays alone with its 6 tokens, although the words "A few" would still fit
    // behind it.
    const struct {
        const char* text;
        std::vector<Chunk> chunks;
    } cases[] = {
        { "The morning was cold and clear. A few boats rocked gently, while gulls circled above the water! Did the "
          "baker open his shop? Yes; he did: bread, rolls and cakes.",
            {
                { "The morning was cold and", 26, "ðə mˈɔːɹnɪŋ wʌz kˈoʊld ænd" },
                { "clear.", 6, "klˈɪɹ." },
                { "A few boats rocked", 23, "ˈeɪ fjˈuː bˈoʊts ɹˈɑːkt" },
                { "gently while gulls", 20, "dʒˈɛntli wˈaɪl ɡˈʌlz" },
                { "circled above the water!", 25, "sˈɜːkəld əbˈʌv ðə wˈɔːɾɚ!" },
                { "Did the baker open his", 26, "dˈɪd ðə bˈeɪkɚ ˈoʊpən hˈɪz" },
                { "shop?", 6, "ʃˈɑːp?" },
                { "Yes; he did:", 14, "jˈɛs;hiː dˈɪd:" },
                { "bread rolls and cakes.", 24, "bɹˈɛd ɹˈoʊlz ænd kˈeɪks." },
            } },
        { "\"Come here,\" she said. \"Now!\" He came, slowly, and sat down by the fire.",
            {
                { "\" Come here\" she said.", 20, "\"kˈʌm hˈɪɹ\"ʃiː sˈɛd." },
                { "\" Now!\"", 7, "\"nˈaʊ!\"" },
                { "He came slowly and sat", 26, "hiː kˈeɪm slˈoʊli ænd sˈæt" },
                { "down by the fire.", 20, "dˈaʊn bˈaɪ ðə fˈaɪɚ." },
            } },
        { "It costs $5.50 at 3:05, or 10-20 kg for Dr. Smith.",
            {
                { "It costs 5 dollars", 23, "ɪt kˈɔsts fˈaɪv dˈɑːlɚz" },
                { "and 50 cents at 3", 26, "ænd fˈɪfti sˈɛnts æt θɹˈiː" },
                { "oh 5 or 10 to", 22, "ˈoʊ fˈaɪv ɔːɹ tˈɛn tuː" },
                { "20 kilograms for", 24, "twˈɛnti kˈɪləɡɹˌæmz fɔːɹ" },
                { "Doctor Smith.", 14, "dˈɑːktɚ smˈɪθ." },
            } },
        { "Children hurried along the street on their way to school and their voices carried across the square until "
          "noon",
            {
                { "Children hurried along the", 26, "tʃˈɪldɹən hˈɜːɹid ɐlˈɔŋ ðə" },
                { "street on their way to", 24, "stɹˈiːt ˈɔn ðɛɹ wˈeɪ tuː" },
                { "school and their voices", 22, "skˈuːl ænd ðɛɹ vˈɔɪsᵻz" },
                { "carried across the square", 24, "kˈæɹid əkɹˈɑːs ðə skwˈɛɹ" },
                { "until noon", 12, "ʌntˈɪl nˈuːn" },
            } },
        { "First line.\nSecond line,\nthird line.\n\nA new paragraph begins here. It ends.",
            {
                { "First line.", 13, "fˈɜːst lˈaɪn." },
                { "Second line third line.", 26, "sˈɛkənd lˈaɪn θˈɜːd lˈaɪn." },
                { "A new paragraph", 19, "ˈeɪ nˈuː pˈæɹəɡɹˌæf" },
                { "begins here.", 13, "bɪɡˈɪnz hˈɪɹ." },
                { "It ends.", 9, "ɪt ˈɛndz." },
            } },
        { "Say [tomato](/təˈmeɪtoʊ/) and [NASA](nasa) now, please.",
            {
                { "Say tomato and nasa", 24, "sˈeɪ təˈmeɪtoʊ ænd nˈæsɐ" },
                { "now please.", 12, "nˈaʊ plˈiːz." },
            } },
        { "Wait... what? No—never. OK!",
            {
                { "Wait... what? No— never.", 24, "wˈeɪt...wˌʌt?nˈoʊ—nˈɛvɚ." },
                { "OK!", 8, "ˌoʊkˈeɪ!" },
            } },
    };
    // The lexicons passed below are empty, so the pronunciations come from the chunker's other
    // sources. A different espeak-ng voice or dictionary can change the expected strings without
    // any change to the chunking.
    const PhonemeSet allowed = testing_support::englishPhonemes();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        // The overrides number the words of the prepared text, so they must travel with the text
        // from this same call, and cleaning in between must not change how many words there are.
        const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(item.text);
        const auto chunks = orvanta::KokoroChunker::chunk(orvanta::KokoroSynthesizer::sanitizeInput(prepared.text), {},
            {}, 40, false, allowed, prepared.phoneticOverrides);
        // Stops the test on a difference, because the loop below indexes the expected list with
        // the positions of the actual one.
        ASSERT_EQ(chunks.size(), item.chunks.size());
        for (size_t index = 0; index < chunks.size(); ++index) {
            std::string phonemes;
            for (const auto& token : chunks[index].phonemes)
                phonemes += token;
            EXPECT_EQ(chunks[index].text, item.chunks[index].text);
            EXPECT_EQ(chunks[index].phonemes.size(), item.chunks[index].tokens) << chunks[index].text;
            EXPECT_EQ(phonemes, item.chunks[index].phonemes);
        }
    }
}

TEST(KokoroChunkerTest, EveryWordIsKeptAndEveryTokenIsKnown)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const std::string text = "The quick brown fox, who was 42, jumped over the lazy dog; then it ran away. "
                             "Meanwhile the mp3 played on and on for everyone to hear.";
    const auto chunks = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
    std::vector<std::string> words;
    for (const auto& chunk : chunks) {
        // 26 is the budget of 40 less the 14 ids that hold no tokens. The limit covers the spaces
        // between words as well.
        EXPECT_LE(chunk.phonemes.size(), 26u) << chunk.text;
        // Spaces stand between words inside a chunk. At a cut the space has to disappear, or it
        // would use up budget and be spoken as a pause at the edge.
        EXPECT_NE(chunk.phonemes.front(), " ");
        EXPECT_NE(chunk.phonemes.back(), " ");
        for (const auto& token : chunk.phonemes)
            EXPECT_TRUE(token == " " || allowed.contains(token)) << token;
        // Appending the chunks' words in order makes one list that shows a word lost at a cut, one
        // repeated on both sides of it, and two that changed places.
        words.insert(words.end(), chunk.words.begin(), chunk.words.end());
    }
    // The chunker's own splitter makes the expected list, so this test checks what happens to
    // words after the split, not the split itself. "42" and "mp3" must find tokens too, since a
    // word without them does not reach a chunk.
    std::vector<std::string> expected;
    for (const auto& atom : orvanta::KokoroChunker::tokenizeAtoms(text)) {
        if (atom.kind == orvanta::KokoroChunker::AtomKind::word)
            expected.push_back(atom.text);
    }
    EXPECT_EQ(words, expected);
}

TEST(KokoroChunkerTest, OverridesReplaceTheWordTheyName)
{
    // Indices count words from 0, so 1 is "b" and 3 is "d". They are passed in falling order to
    // show that the caller need not sort them.
    const auto chunks = chunkLetters("a b c d e", modelTokens, { overrideOf(3, "o"), overrideOf(1, "t") });
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].phonemes, (Tokens { "a", " ", "t", " ", "c", " ", "o", " ", "e" }));

    // An emoji takes a word index without tokens.
    EXPECT_EQ(
        chunkLetters("\U0001F642 a b", modelTokens, { overrideOf(1, "o") })[0].phonemes, (Tokens { "o", " ", "b" }));
    // No usable token: the word is read as usual.
    EXPECT_EQ(chunkLetters("a b", modelTokens, { overrideOf(0, "\u00F8") })[0].phonemes, (Tokens { "a", " ", "b" }));
}

TEST(KokoroChunkerTest, StaleAndUnusedOverridesAreReported)
{
    testing_support::LogRecorder log;
    // Both overrides name word 1. The first in the list is used, and the second finds its word
    // already passed, so it is reported as stale instead of replacing the first.
    const auto chunks
        = chunkLetters("a b c", modelTokens, { overrideOf(1, "o", "first"), overrideOf(1, "t", "second") });
    EXPECT_EQ(chunks[0].phonemes, (Tokens { "a", " ", "o", " ", "c" }));
    EXPECT_TRUE(log.contains("Skipping stale phonetic override for word: second (index 1)"));

    // Five words have the indices 0 to 4, so none of the eight overrides 7 to 14 meets its word.
    // The message checked below lists the first five of them.
    std::vector<TtsPhoneticOverride> late;
    for (int index = 7; index < 15; ++index)
        late.push_back(overrideOf(index, "o", std::to_string(index).c_str()));
    // The chunks are of no interest here, only what the call logs.
    chunkLetters("a b c d e", modelTokens, late);
    EXPECT_TRUE(log.contains("Unused phonetic overrides for words: 7, 8, 9, 10, 11"));
    // The words may appear in the log but not in the part that journalContains() searches, so both
    // checks are needed.
    EXPECT_FALSE(log.journalContains("7, 8, 9"));
}

TEST(KokoroChunkerTest, WordsFromThePreprocessorKeepTheirOverrides)
{
    // In the prepared text "a" is word 1 and "b" is word 4: "then" has no token in the expected
    // list but still takes number 2. If words without tokens were not counted, "o" would land on
    // the wrong word.
    const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed("Say [a](/t/), then say [b](/o/)!");
    const auto chunks = orvanta::KokoroChunker::chunk(
        prepared.text, letters(), {}, modelTokens, false, letterTokens(), prepared.phoneticOverrides);
    ASSERT_EQ(chunks.size(), 1u);
    // The comma that chunkLetters() keeps in "Hello, world" does not come through here, where the
    // text was preprocessed first: a plain space stands between "t" and "s".
    EXPECT_EQ(chunks[0].phonemes, (Tokens { "s", " ", "t", " ", "s", " ", "o", "!" }));
}

// A word as a synthesis reads it: its text in the chunk and its one token.
struct ReadWord {
    std::string word;
    std::string token;
    // Lets EXPECT_EQ compare whole lists of these pairs, word and token together.
    bool operator==(const ReadWord&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints a mismatch as "foo=k"
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& stream, const ReadWord& read)
{
    return stream << read.word << "=" << read.token;
}

// The text through the stages a synthesis runs (preprocessing, input
// cleaning, chunking) with every word in the lexicon as "a" and with single
// letter pronunciations, which make the only other tokens: each word that
// took tokens, with its token. Small chunks, so that sentences merge and cut.
std::vector<ReadWord> readWords(std::string_view text, const std::string& cleaned,
    const std::vector<TtsPhoneticOverride>& overrides, int targetTokens = 24)
{
    // The keys are made from the text after validNfc, in the form in which the chunker looks words
    // up. Without that step a letter followed by a combining accent would be stored under another
    // key than its composed form, and the word would get a pronunciation other than "a".
    PhonemeLexicon lexicon;
    PhonemeSet allowed { "a" };
    for (const auto& atom : orvanta::KokoroChunker::tokenizeAtoms(orvanta::TextCharacters::validNfc(cleaned))) {
        if (atom.kind == orvanta::KokoroChunker::AtomKind::word)
            lexicon[orvanta::KokoroChunker::normalize(atom.text)] = { "a" };
    }
    // Only the first token of each, should markup run on to a far ")".
    for (const auto& found : overrides)
        allowed.insert(found.tokens.front());
    std::vector<ReadWord> words;
    for (const auto& chunk :
        orvanta::KokoroChunker::chunk(cleaned, lexicon, {}, targetTokens, false, allowed, overrides)) {
        // Walks the tokens in step with the words. That works because each spoken word has exactly
        // one token, "a" or that of its override, and because no punctuation mark is in the
        // allowed set: for "foo[bar](/k/)" the tokens a, space, k give foo=a and bar=k.
        auto token = chunk.phonemes.begin();
        for (const auto& word : chunk.words) {
            while (token != chunk.phonemes.end() && *token == " ")
                ++token;
            // Too few tokens means the one-to-one rule is broken. Returning at once keeps the
            // iterator from being read at the end, and the shorter list then fails the caller's
            // comparison as well.
            if (token == chunk.phonemes.end()) {
                ADD_FAILURE() << "no token for " << word << " in " << text;
                return words;
            }
            // Reads the token and moves on in one step, so that the next word starts behind it.
            words.push_back({ word, *token++ });
        }
    }
    return words;
}

// Does the first two stages and hands on their result. The longer overload takes them ready-made,
// so that a test can examine the same cleaned text and overrides that it then has chunked. A
// TTSError from sanitizeInput() passes through to the caller.
std::vector<ReadWord> readWords(std::string_view text, int targetTokens = 24)
{
    const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(text);
    return readWords(
        text, orvanta::KokoroSynthesizer::sanitizeInput(prepared.text), prepared.phoneticOverrides, targetTokens);
}

TEST(KokoroChunkerTest, InlinePronunciationsLandOnTheirOwnWord)
{
    // The cases put markup where words could be counted differently before and after it is
    // removed. "doctor(s)" becomes the one word "doctors", but "(s)" behind markup stays a word of
    // its own. A pronunciation for "New York" goes to "New", and "York" is read as usual. One for
    // "..." has no word to go to and must not slip on to "word".
    const struct {
        const char* text;
        std::vector<ReadWord> words;
    } cases[] = {
        { "Ask the doctor(s) about [foo](/k/) baz.",
            { { "Ask", "a" }, { "the", "a" }, { "doctors", "a" }, { "about", "a" }, { "foo", "k" }, { "baz", "a" } } },
        { "foo[bar](/k/)", { { "foo", "a" }, { "bar", "k" } } },
        { "[bar](/k/)baz and [x](/t/)(s)",
            { { "bar", "k" }, { "baz", "a" }, { "and", "a" }, { "x", "t" }, { "s", "a" } } },
        { "(see [this](/k/)) now", { { "see", "a" }, { "this", "k" }, { "now", "a" } } },
        { "[a](/k/)[b](/t/)", { { "a", "k" }, { "b", "t" } } },
        // A quote glued to the markup is a word of its own.
        { "He said '[Yes](/k/)'", { { "He", "a" }, { "said", "a" }, { "'", "a" }, { "Yes", "k" }, { "'", "a" } } },
        // The sentence rules end a sentence inside the word "'Cause".
        { "It ended.'Cause [we](/k/) left.",
            { { "It", "a" }, { "ended", "a" }, { "'Cause", "a" }, { "we", "k" }, { "left", "a" } } },
        // Two sentences joined must not run the closing and the opening quote together.
        { "He said 'no.' 'Yes.' [she](/k/) said.",
            { { "He", "a" }, { "said", "a" }, { "'no", "a" }, { "'", "a" }, { "'Yes", "a" }, { "'", "a" },
                { "she", "k" }, { "said", "a" } } },
        { "[...](/k/) word", { { "word", "a" } } },
        { "[New York](/k/) today", { { "New", "k" }, { "York", "a" }, { "today", "a" } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(readWords(item.text), item.words);
    }
}

TEST(KokoroChunkerTest, PreprocessorAndChunkerCountWordsAlikeOnGeneratedTexts)
{
    // Whole and broken markup, quotes, accents, emoji and sentence marks, joined without
    // separators so that they run into each other. The space is listed three times, which makes
    // separate words more frequent.
    const std::vector<std::string> pieces { "word", "Word", "don't", "'tis", "Cause", "e\u0301t\u00E9", "42", "3.5",
        "#1", "x", "Dr.", "$5", "10-20", "'", "\u2019", "\"", ".", "?", "!", ",", ";", ":", "-", "\u2026", "\u3002",
        "@", "(", ")", "[", "]", "{", "}", " ", " ", " ", "  ", "\n", "\n\n", "\U0001F642", "\u0301", "[x](/y/",
        "](/z/)", "[NASA](nasa)", "[.](/k/)", "[\U0001F642](/k/)", "[a [b](/k/)", "[(s)](/k/)", "[New York](/k/)",
        "[don't](/k/)", "[foo](/k/)", "[foo](/k/)" };
    // "a" is missing because it stands for a word without an override, and "y" and "z" because the
    // unfinished markup pieces use them.
    const std::vector<std::string> tokens { "b", "c", "d", "f", "h", "i", "k", "m", "n", "p", "r", "s", "t", "v", "w" };
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced. The
    // distributions are not specified exactly by the standard, so another standard library may
    // draw other texts.
    std::mt19937 generator(17);
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        // Counts the pronunciations given out in this text. The replacement below writes at mark +
        // 2, past "(/", and so swaps just the "k". After fifteen the tokens start again from the
        // first.
        size_t nextToken = 0;
        const int count = std::uniform_int_distribution<int>(1, 30)(generator);
        for (int index = 0; index < count; ++index) {
            // Both ends of the distribution are included, hence the - 1: size() itself would read
            // past the end.
            std::string piece = pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(generator)];
            // Every inline pronunciation takes a token of its own, to tell where it lands.
            if (const auto mark = piece.find("(/k/)"); mark != std::string::npos)
                piece.replace(mark + 2, 1, tokens[nextToken++ % tokens.size()]);
            text += piece;
        }
        SCOPED_TRACE(text);
        const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(text);
        // Declared outside the try block because the checks after it need the text.
        std::string cleaned;
        try {
            cleaned = orvanta::KokoroSynthesizer::sanitizeInput(prepared.text);
        } catch (const orvanta::TTSError&) {
            // A text that sanitizeInput() rejects has nothing to chunk, so the round ends here
            // without counting as a failure.
            continue;
        }
        // The words as one split of the whole text numbers them; each override
        // names its own word, and the chunker gives it that word.
        std::vector<std::string> split;
        for (const auto& atom : orvanta::KokoroChunker::tokenizeAtoms(orvanta::TextCharacters::validNfc(cleaned))) {
            if (atom.kind == orvanta::KokoroChunker::AtomKind::word)
                split.push_back(atom.text);
        }
        std::map<int, std::string> overridden;
        for (const auto& found : prepared.phoneticOverrides) {
            // The cast turns a negative index into a huge number, so one comparison catches both
            // ends. It must stop the test, since split is read at this index below.
            ASSERT_LT(static_cast<size_t>(found.wordIndex), split.size());
            // The override's word goes through the same cleaning, composing and splitting as the
            // text, or equal words could differ in form. Its first word atom is compared, because
            // a span such as "New York" covers several words and its override belongs to the
            // first.
            const auto own = orvanta::KokoroChunker::tokenizeAtoms(
                orvanta::TextCharacters::validNfc(orvanta::KokoroSynthesizer::sanitizeInput(found.word)));
            const auto ownWord = std::find_if(own.begin(), own.end(),
                [](const auto& atom) { return atom.kind == orvanta::KokoroChunker::AtomKind::word; });
            ASSERT_NE(ownWord, own.end());
            EXPECT_EQ(split[static_cast<size_t>(found.wordIndex)], ownWord->text);
            // emplace() reports false when the index is already present. Two overrides on one word
            // would leave the second unused, as the stale override test shows.
            EXPECT_TRUE(overridden.emplace(found.wordIndex, found.tokens.front()).second);
        }
        std::vector<ReadWord> expected;
        for (size_t index = 0; index < split.size(); ++index) {
            // A word with an empty normal form, such as an emoji, is not spoken and does not
            // appear in the result. The index still moves on, because such a word keeps its
            // number.
            if (orvanta::KokoroChunker::normalize(split[index]).empty())
                continue;
            const auto found = overridden.find(static_cast<int>(index));
            expected.push_back({ split[index], found == overridden.end() ? "a" : found->second });
        }
        // An assertion and not an expectation, so that the first text that goes wrong ends the
        // test and is the one in the trace.
        ASSERT_EQ(readWords(text, cleaned, prepared.phoneticOverrides), expected);
    }
}

TEST(KokoroChunkerTest, ChunksTheSameOnSeveralThreadsAtOnce)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const std::string text = "Several threads read 42 words, numbers like 1234 and names like Zyxquorp at once. "
                             "Each must get exactly what one thread alone gets; nothing is shared but espeak-ng.";
    const auto alone = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
    // Sized before the threads start, so the elements do not move while threads hold references to
    // them. Each thread writes to its own element, and no lock is needed.
    std::vector<std::vector<TextChunk>> results(4);
    {
        // A jthread joins when it is destroyed. The inner block destroys the vector at its closing
        // brace, so the threads have finished before the results are compared.
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&] {
                // Repeating the call makes it more likely that the threads overlap. Each round
                // overwrites the one before, so the comparison sees the last.
                for (int round = 0; round < 5; ++round)
                    result = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
            });
    }
    for (const auto& result : results)
        EXPECT_EQ(result, alone);
}

TEST(KokoroChunkerTest, DamagedAndHostileTextGivesChunksOrNone)
{
    // Neither the lone lead byte nor the 0xFF is valid UTF-8. Both vanish without becoming a word
    // or joining "a" to "b".
    EXPECT_EQ(chunkTexts(chunkLetters(std::string("a \xC3 b\xFF"))), (Tokens { "a b" }));
    // About a million marks that are not in letterTokens(), with no word among them, so no chunk
    // may come out. The size would also expose work that grows with the square of the length.
    const std::string brackets(1 << 20, '[');
    EXPECT_TRUE(chunkLetters(brackets).empty());
    std::string commas;
    // Stops at 21,846 repeats of three bytes. Each gives the tokens "a" and ",", 43,692 in all,
    // which at 110 a chunk need at least 398 chunks.
    while (commas.size() < (1 << 16))
        commas += "a, ";
    const auto chunks = chunkLetters(commas);
    EXPECT_GT(chunks.size(), 300u);
    // One endless word goes to espeak-ng whole.
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const auto word = orvanta::KokoroChunker::chunk(std::string(1 << 18, 'x'), {}, {}, modelTokens, false, allowed, {});
    // A chunk is cut between words, never inside one. A word longer than the budget therefore
    // stays whole in a chunk that exceeds the 110 tokens, and callers must be ready for that.
    ASSERT_EQ(word.size(), 1u);
    EXPECT_GT(word[0].phonemes.size(), 110u);
}

} // namespace
