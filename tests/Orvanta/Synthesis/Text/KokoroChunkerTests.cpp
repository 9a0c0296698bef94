#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/KokoroChunkerWords.h"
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

constexpr int modelTokens = 124;

// One token per word, the word's own letter, so that chunks are easy to read.
const PhonemeLexicon& letters()
{
    static const PhonemeLexicon lexicon = lexiconOf(
        { { "a", "a" }, { "b", "b" }, { "c", "c" }, { "d", "d" }, { "e", "e" }, { "f", "f" }, { "hello", "h" },
            { "world", "w" }, { "say", "s" }, { "'hi'", "i" }, { "one", "o" }, { "two", "t" }, { "three", "r" } });
    return lexicon;
}

const PhonemeSet& letterTokens()
{
    static const PhonemeSet tokens { "a", "b", "c", "d", "e", "f", "h", "w", "s", "i", "o", "t", "r", ",", ".", ";",
        "(", ")", "!" };
    return tokens;
}

std::vector<TextChunk> chunkLetters(
    std::string_view text, int targetTokens = modelTokens, const std::vector<TtsPhoneticOverride>& overrides = {})
{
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
    return { wordIndex, { tokens }, {}, tokens, word };
}

TEST(KokoroChunkerTest, OneSentenceIsOneChunkOfWordsPunctuationAndSpaces)
{
    const auto chunks = chunkLetters("Hello world.");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0],
        (TextChunk { { "Hello", "world" }, { "Hello", "world", "." }, { "h", " ", "w", "." }, 0, 0, "Hello world." }));
}

TEST(KokoroChunkerTest, PunctuationTakesOneTokenAndNoSpace)
{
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
    EXPECT_EQ(chunkLetters(fiftyFive).size(), 1u);
    EXPECT_EQ(chunkLetters(fiftyFive + "b").size(), 2u);
    // 10 ids hold one token: every word and every mark stands alone.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d.", 10)), (Tokens { "A", "b", ".", "C", "d", "." }));
    EXPECT_EQ(orvanta::KokoroChunker::chunk("a b", letters(), {}, 16, true, letterTokens(), {}).size(), 2u);
    EXPECT_EQ(chunkLetters("a b", std::numeric_limits<int>::min()).size(), 2u);
    EXPECT_TRUE(chunkLetters("  \n\t ").empty());
    EXPECT_TRUE(chunkLetters("").empty());
}

TEST(KokoroChunkerTest, ShortSentencesMergeWithinTheThreshold)
{
    // Capacity 6: "a b." and "c d." (4 tokens each) don't fit together.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d. E f.", 20)), (Tokens { "A b.", "C d.", "E f." }));
    EXPECT_EQ(chunkTexts(chunkLetters("A. B. C. D.", 20)), (Tokens { "A. B. C.", "D." }));
    EXPECT_EQ(chunkTexts(chunkLetters("Hello world. Say 'hi'!")), (Tokens { "Hello world. Say'hi'!" }));
}

TEST(KokoroChunkerTest, LongSentencesAreCutAfterClausesThenBetweenWords)
{
    // Capacity 4.
    EXPECT_EQ(chunkTexts(chunkLetters("one, two; three a b", 18)), (Tokens { "one, two;", "three a", "b" }));
    testing_support::LogRecorder log;
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C d e f", 18)), (Tokens { "A b.", "C d", "e f" }));
    EXPECT_FALSE(log.contains("segmentsByPeriodsSplit"));
    // A clause that alone overflows makes the whole sentence go to the chunk builder.
    EXPECT_EQ(chunkTexts(chunkLetters("A b. C, d e f", 18)), (Tokens { "A b.", "C, d", "e f" }));
    EXPECT_TRUE(log.contains("segmentsByPeriodsSplit[1]: no punctuation-based split within capacity; "
                             "deferring to chunk builder"));
}

TEST(KokoroChunkerTest, EveryWordIsKeptAndEveryTokenIsKnown)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const std::string text = "The quick brown fox, who was 42, jumped over the lazy dog; then it ran away. "
                             "Meanwhile the mp3 played on and on for everyone to hear.";
    const auto chunks = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
    std::vector<std::string> words;
    for (const auto& chunk : chunks) {
        EXPECT_LE(chunk.phonemes.size(), 26u) << chunk.text;
        EXPECT_NE(chunk.phonemes.front(), " ");
        EXPECT_NE(chunk.phonemes.back(), " ");
        for (const auto& token : chunk.phonemes)
            EXPECT_TRUE(token == " " || allowed.contains(token)) << token;
        words.insert(words.end(), chunk.words.begin(), chunk.words.end());
    }
    std::vector<std::string> expected;
    for (const auto& atom : orvanta::KokoroChunker::tokenizeAtoms(text)) {
        if (atom.kind == orvanta::KokoroChunker::AtomKind::word)
            expected.push_back(atom.text);
    }
    EXPECT_EQ(words, expected);
}

TEST(KokoroChunkerTest, OverridesReplaceTheWordTheyName)
{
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
    const auto chunks
        = chunkLetters("a b c", modelTokens, { overrideOf(1, "o", "first"), overrideOf(1, "t", "second") });
    EXPECT_EQ(chunks[0].phonemes, (Tokens { "a", " ", "o", " ", "c" }));
    EXPECT_TRUE(log.contains("Skipping stale phonetic override for word: second (index 1)"));

    std::vector<TtsPhoneticOverride> late;
    for (int index = 7; index < 15; ++index)
        late.push_back(overrideOf(index, "o", std::to_string(index).c_str()));
    chunkLetters("a b c d e", modelTokens, late);
    EXPECT_TRUE(log.contains("Unused phonetic overrides for words: 7, 8, 9, 10, 11"));
    EXPECT_FALSE(log.journalContains("7, 8, 9"));
}

TEST(KokoroChunkerTest, WordsFromThePreprocessorKeepTheirOverrides)
{
    const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed("Say [a](/t/), then say [b](/o/)!");
    const auto chunks = orvanta::KokoroChunker::chunk(
        prepared.text, letters(), {}, modelTokens, false, letterTokens(), prepared.phoneticOverrides);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].phonemes, (Tokens { "s", " ", "t", " ", "s", " ", "o", "!" }));
}

TEST(KokoroChunkerTest, ChunksTheSameOnSeveralThreadsAtOnce)
{
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const std::string text = "Several threads read 42 words, numbers like 1234 and names like Zyxquorp at once. "
                             "Each must get exactly what one thread alone gets; nothing is shared but espeak-ng.";
    const auto alone = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
    std::vector<std::vector<TextChunk>> results(4);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&] {
                for (int round = 0; round < 5; ++round)
                    result = orvanta::KokoroChunker::chunk(text, {}, {}, 40, false, allowed, {});
            });
    }
    for (const auto& result : results)
        EXPECT_EQ(result, alone);
}

TEST(KokoroChunkerTest, DamagedAndHostileTextGivesChunksOrNone)
{
    EXPECT_EQ(chunkTexts(chunkLetters(std::string("a \xC3 b\xFF"))), (Tokens { "a b" }));
    const std::string brackets(1 << 20, '[');
    EXPECT_TRUE(chunkLetters(brackets).empty());
    std::string commas;
    while (commas.size() < (1 << 16))
        commas += "a, ";
    const auto chunks = chunkLetters(commas);
    EXPECT_GT(chunks.size(), 300u);
    // One endless word goes to espeak-ng whole.
    const PhonemeSet allowed = testing_support::englishPhonemes();
    const auto word = orvanta::KokoroChunker::chunk(std::string(1 << 18, 'x'), {}, {}, modelTokens, false, allowed, {});
    ASSERT_EQ(word.size(), 1u);
    EXPECT_GT(word[0].phonemes.size(), 110u);
}

} // namespace
