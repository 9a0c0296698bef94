/*
 * Checks the steps the chunker builds on: splitting a text into words and marks, reducing a word
 * to its normal form, finding its tokens and counting them. The normal form links the first steps
 * to the lookup, which tries the lexicons before espeak-ng and spelled-out numbers. A word that
 * ends without tokens is noted in the caller's set of missing words. Overrides have their own path
 * from given tokens to usable ones.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/Text/KokoroChunkerWords.h"
#include "SynthesisTextFixtures.h"

namespace {

using namespace orvanta::KokoroChunker;
using orvanta::PhonemeLexicon;
using orvanta::PhonemeSet;
using testing_support::lexiconOf;
using Tokens = std::vector<std::string>;

std::vector<std::string> atomTexts(std::string_view text, AtomKind kind)
{
    std::vector<std::string> texts;
    for (const auto& atom : tokenizeAtoms(text)) {
        if (atom.kind == kind)
            texts.push_back(atom.text);
    }
    return texts;
}

TEST(KokoroChunkerWordsTest, TextFallsIntoWordsAndSinglePunctuation)
{
    // Spaces separate atoms but do not become atoms, so the caller has to work out the spacing
    // again.
    EXPECT_EQ(tokenizeAtoms("Hello, world!"),
        (std::vector<AtomToken> { { "Hello", AtomKind::word }, { ",", AtomKind::punctuation },
            { "world", AtomKind::word }, { "!", AtomKind::punctuation } }));
    const struct {
        const char* text;
        Tokens words;
        Tokens punctuation;
    } cases[] = {
        { "don\u2019t don't", { "don't", "don't" }, {} },
        { "rock \u2019n\u2019 roll", { "rock", "'n'", "roll" }, {} },
        { "wait...", { "wait" }, { ".", ".", "." } },
        { "#1 \U0001F642\U0001F642", { "#1", "\U0001F642\U0001F642" }, {} },
        { "e\u0301t\u00E9 \t(x)", { "e\u0301t\u00E9", "x" }, { "(", ")" } },
        { "  \n ", {}, {} },
    };
    for (const auto& [text, words, punctuation] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(atomTexts(text, AtomKind::word), words);
        EXPECT_EQ(atomTexts(text, AtomKind::punctuation), punctuation);
    }
}

TEST(KokoroChunkerWordsTest, NormalFormsKeepLettersDigitsAndApostrophes)
{
    // Digits of other scripts are kept but a fraction sign is not. An empty result is valid and
    // means that the word has nothing to look up.
    const std::pair<const char*, const char*> cases[] = {
        { "#1", "1" },
        { "Don't", "don't" },
        { "\u00C9T\u00C9", "\u00E9t\u00E9" },
        { "\U0001F642", "" },
        { "\u00BD", "" },
        { "\u0661\u0662", "\u0661\u0662" },
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(normalize(word), expected);
    }
}

TEST(KokoroChunkerWordsTest, WordsResolveThroughEachSourceInTurn)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const PhonemeLexicon lower = lexiconOf({ { "us", "\u028Cs" }, { "hidden", "\u00F8\u00F8" }, { "two", "tu" } });
    // The same letters are in both lexicons with different sounds. "US" must be found here first,
    // or the country would be read as the pronoun.
    const PhonemeLexicon caseSensitive = lexiconOf({ { "US", "jus" } });
    const struct {
        const char* name;
        const char* word;
        std::optional<Tokens> expected;
    } cases[] = {
        { "case-sensitive entry", "US", Tokens { "j", "u", "s" } },
        { "lower-case entry", "us", Tokens { "\u028C", "s" } },
        { "lower-case entry of a capitalised word", "Us", Tokens { "\u028C", "s" } },
        // The lexicon's word is never guessed at, even when espeak-ng could.
        { "entry without a known token", "hidden", std::nullopt },
        { "espeak-ng", "hello", Tokens { "h", "\u0259", "l", "\u02C8", "o", "\u028A" } },
        // espeak-ng answers "mp3" in two pieces, which were once lost.
        { "espeak-ng in pieces", "mp3",
            Tokens {
                "\u02CC", "\u025B", "m", "p", "\u02C8", "i", "\u02D0", "\u03B8", "\u0279", "\u02C8", "i", "\u02D0" } },
        { "emoji only", "\U0001F642", std::nullopt },
    };
    for (const auto& [name, word, expected] : cases) {
        SCOPED_TRACE(name);
        // A new set for each case, so that an entry left by an earlier word cannot satisfy the
        // check below.
        std::set<std::string> missing;
        EXPECT_EQ(resolvePhonemes(word, normalize(word), lower, caseSensitive, allowed, missing), expected);
        // The set receives the normal form, and exactly when there is no result: a word that a
        // later source resolves must not be listed.
        EXPECT_EQ(missing.contains(normalize(word)), !expected.has_value());
    }
}

TEST(KokoroChunkerWordsTest, NumbersAreSpelledWhenEspeakGivesNothingUsable)
{
    EXPECT_EQ(spelledOutTokens("21"), (Tokens { "twenty", "one" }));
    EXPECT_EQ(spelledOutTokens("1234"), (Tokens { "one", "thousand", "two", "hundred", "thirty", "four" }));
    // Leading zeros do not count, so this is the number 7 and not a row of digits.
    EXPECT_EQ(spelledOutTokens("007"), (Tokens { "seven" }));
    // The twenty nines are more than 64 bits can hold and must be refused, not wrapped round. The
    // last word consists of digits that normalize() keeps but that are not ASCII.
    for (const char* word : { "", "12a", "99999999999999999999", "\u0661\u0662" }) {
        SCOPED_TRACE(word);
        EXPECT_EQ(spelledOutTokens(word), std::nullopt);
    }

    // None of espeak-ng's symbols is known, but the spelled words are.
    const PhonemeSet capitals { "F", "O", "T", "U", " " };
    const PhonemeLexicon lower { { "forty", { "F", "O" } }, { "two", { "T", "U" } } };
    std::set<std::string> missing;
    // "42" is spelled as "forty" and "two", each is looked up in the lexicon, and a space goes
    // between their tokens.
    EXPECT_EQ(resolvePhonemes("42", "42", lower, {}, capitals, missing), (Tokens { "F", "O", " ", "T", "U" }));
    // "forty" is known but "three" is not. The number fails as a whole, since reading it as
    // "forty" would be wrong.
    EXPECT_EQ(resolvePhonemes("43", "43", lower, {}, capitals, missing), std::nullopt);
    // Both calls share the set, so this also shows that "42" was not noted as missing.
    EXPECT_EQ(missing, std::set<std::string> { "43" });
}

TEST(KokoroChunkerWordsTest, LettersHaveTheirNames)
{
    EXPECT_EQ(letterPronunciations().size(), 26u);
    EXPECT_EQ(letterPronunciations().at("w"), (Tokens { "d", "\u028C", "b", "\u0259l", "j", "u" }));
    const PhonemeSet letterTokens { "\u025B", "k", "s" };
    std::set<std::string> missing;
    EXPECT_EQ(resolvePhonemes("X", "x", {}, {}, letterTokens, missing), (Tokens { "\u025B", "k", "s" }));
}

TEST(KokoroChunkerWordsTest, OverridesUseTheirTokensThenTheirMappedIPAThenTheirScalars)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const struct {
        const char* name;
        Tokens tokens;
        Tokens scalarTokens;
        Tokens expected;
    } cases[] = {
        { "allowed tokens", { "s", "u", "\u0283", "i" }, {}, { "s", "u", "\u0283", "i" } },
        { "mapped tokens", { "t\u0283" }, {}, { "\u02A7" } },
        { "scalars", { "\u00F8\u00F8" }, { "\u00F8", "k" }, { "k" } },
        { "scalars of several words", { "nu", "j\u0254rk" }, { "n", "u", " ", "j", "\u0254", "r", "k" },
            { "n", "u", " ", "j", "\u0254", "r", "k" } },
        { "nothing usable", { "\u00F8" }, { "\u00F8" }, {} },
    };
    for (const auto& [name, tokens, scalarTokens, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolveOverride({ 0, tokens, scalarTokens, "", "word" }, allowed), expected);
    }
}

TEST(KokoroChunkerWordsTest, CountsTokensAsTheChunksWillHoldThem)
{
    const PhonemeLexicon lower = lexiconOf({ { "a", "a" }, { "b", "b" }, { "c", "c" }, { "d", "d" } });
    const PhonemeSet withComma { "a", "b", "c", "d", "," };
    const PhonemeSet withoutComma { "a", "b", "c", "d" };
    // Without the comma in the set, "a b, c" still makes 5: the mark is gone but a space takes its
    // place. In "a, , b" the marks need no spaces, which gives 4. With capacity 3 the count for "a
    // b c d" stops at 5 instead of reaching 7, because 1, 3, 5 has passed the limit. A result
    // above the capacity therefore means "too long" and is not the length.
    const struct {
        const char* text;
        const PhonemeSet& allowed;
        int capacity;
        int expected;
    } cases[] = {
        { "a b, c", withComma, 100, 5 },
        { "a b c", withComma, 100, 5 },
        { "a b, c", withoutComma, 100, 5 },
        { "a, , b", withComma, 100, 4 },
        { "a b c d", withComma, 3, 5 },
        { "", withComma, 3, 0 },
    };
    for (const auto& [text, allowed, capacity, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tokenCountForSegment(text, lower, {}, allowed, capacity), expected);
    }
}

} // namespace
