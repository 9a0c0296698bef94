/*
 * Checks how a lexicon file on disk becomes the word tables that the chunker reads. One fixture
 * writes small JSON files into a temporary folder and loads them with ensureLoaded, to test token
 * filtering, repeated loads and damaged files. The other loads the published lexicon once for its
 * suite, then passes a real text through the preprocessor, the lexicon and the chunker in turn.
 * Its tests are skipped when the published files are not on the machine.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/LexiconCache.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"
#include "Platform/Base/Files.h"
#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"
#include "SynthesisTextFixtures.h"

namespace {

namespace fs = std::filesystem;
using orvanta::LexiconCache;
using orvanta::PhonemeSet;
using Tokens = std::vector<std::string>;

// This is the full text of what(): the processingFailed kind supplies the prefix "Processing
// failed: ", and the payload is the rest.
constexpr const char* missingLexicon = "Processing failed: Missing lexicon cache (expected us_lexicon_cache.json)";

class LexiconCacheTest : public ::testing::Test {
protected:
    void writeFile(std::string_view bytes) const
    {
        platform::writeFileAtomically(folder / "us_lexicon_cache.json", bytes);
    }

    // ADD_FAILURE records a failure without leaving the function, so a load that wrongly succeeds
    // is reported once. An exception of another type is not caught here and fails the calling
    // test.
    void expectMissing(LexiconCache& cache, const PhonemeSet& allowed = { "a" }) const
    {
        try {
            cache.ensureLoaded(folder.path(), allowed);
            ADD_FAILURE() << "the lexicon loaded";
        } catch (const orvanta::TTSError& error) {
            EXPECT_EQ(error.kind(), orvanta::TTSError::Kind::processingFailed);
            EXPECT_STREQ(error.what(), missingLexicon);
        }
    }

    testing_support::TemporaryDirectory folder;
};

TEST_F(LexiconCacheTest, KeepsOnlyTheTokensTheVocabularyKnows)
{
    writeFile(R"({"lower": {"cat": ["k", "æ", "?", "t"], "dog": ["?"], "cafe\u0301": ["k"]},
                  "caseSensitive": {"NASA": ["n", "æ", "s", "ə"]}, "extra": 1})");
    LexiconCache cache;
    EXPECT_EQ(cache.metrics(), LexiconCache::Metrics {});
    cache.ensureLoaded(folder.path(), { "k", "æ", "t", "n", "s" });
    const auto lexicons = cache.lexicons();
    EXPECT_EQ(lexicons.word->at("cat"), (Tokens { "k", "æ", "t" }));
    EXPECT_EQ(lexicons.word->at("dog"), Tokens {});
    // The lookup uses the single precomposed letter, so it succeeds only if the key was composed
    // while loading.
    EXPECT_EQ(lexicons.word->at("caf\u00E9"), Tokens { "k" });
    EXPECT_EQ(lexicons.caseSensitive->at("NASA"), (Tokens { "n", "æ", "s" }));
    // cat k æ t, dog, café k, NASA n æ s: 4 words, 7 tokens, 14 + 7 code units.
    EXPECT_EQ(cache.metrics(), (LexiconCache::Metrics { 4, 7, 21 }));

    // Loaded once: a vanished file or other tokens change nothing.
    fs::remove(folder / "us_lexicon_cache.json");
    cache.ensureLoaded(folder.path(), {});
    EXPECT_EQ(cache.lexicons().word->at("cat").size(), 3u);
    // Comparing the handles and not the contents shows that the second call put no new table in
    // place.
    EXPECT_EQ(lexicons.word, cache.lexicons().word);
}

TEST_F(LexiconCacheTest, AnEmptyAllowedSetStillLoadsTheWords)
{
    writeFile(R"({"lower": {"cat": ["k"]}, "caseSensitive": {"NASA": ["n"]}})");
    LexiconCache cache;
    cache.ensureLoaded(folder.path(), {});
    // The empty set filters out "k"; it does not mean "no filter". The word keeps its entry with
    // no tokens, so at() does not throw.
    EXPECT_EQ(cache.lexicons().word->at("cat"), Tokens {});
}

TEST_F(LexiconCacheTest, WithoutCaseSensitiveWordsTheFileIsReadEachTime)
{
    writeFile(R"({"lower": {"cat": ["k"]}, "caseSensitive": {}})");
    LexiconCache cache;
    testing_support::LogRecorder log;
    cache.ensureLoaded(folder.path(), { "k" });
    cache.ensureLoaded(folder.path(), { "k" });
    // Two messages mean two reads: with an empty case-sensitive map the first load does not count
    // as finished.
    EXPECT_EQ(log.count("Loaded lexicon cache: 1 entries"), 2u);
}

TEST_F(LexiconCacheTest, MissingOrDamagedFilesGiveOneClearError)
{
    LexiconCache cache;
    // The folder is still empty, so this is the case of an absent file. The same cache serves the
    // whole test, so a failed load must not stop later ones.
    expectMissing(cache);
    // In order: no case-sensitive map, a string where a token list belongs, a number as token, an
    // array where a map belongs, an array at the root, JSON cut short, and bytes that are not
    // UTF-8.
    const char* damaged[] = {
        R"({"lower": {"cat": ["k"]}})",
        R"({"lower": {"cat": "k"}, "caseSensitive": {}})",
        R"({"lower": {"cat": [1]}, "caseSensitive": {}})",
        R"({"lower": [], "caseSensitive": {}})",
        R"(["lower"])",
        "{\"lower\": {\"cat\": [",
        "\xFF\xFE",
    };
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        writeFile(contents);
        // A new recorder for each case keeps the message of an earlier case from satisfying the
        // check.
        testing_support::LogRecorder log;
        expectMissing(cache);
        EXPECT_TRUE(log.contains("Failed to load lexicon cache: "));
    }

    // An empty lower-case map keeps what was loaded before, but still fails.
    writeFile(R"({"lower": {"cat": ["a"]}, "caseSensitive": {}})");
    // The empty case-sensitive map matters here: it makes the next call read the replaced file
    // instead of returning early.
    cache.ensureLoaded(folder.path(), { "a" });
    writeFile(R"({"lower": {}, "caseSensitive": {}})");
    expectMissing(cache);
    EXPECT_EQ(cache.lexicons().word->size(), 1u);
}

// The published lexicon is large: it is converted and loaded once for these tests.
class PublishedLexiconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto published = testing_support::publishedLexiconFile();
        // The cache stays null here, which SetUp turns into a skip.
        if (!published)
            return;
        // The folder object ends with this function, so the tests work from what the cache holds
        // in memory.
        testing_support::TemporaryDirectory folder;
        platform::writeFileAtomically(folder / "us_lexicon_cache.json", *published);
        cache = new LexiconCache();
        cache->ensureLoaded(folder.path(), allowed());
    }

    static void TearDownTestSuite()
    {
        delete cache;
        cache = nullptr;
    }

    // A skip in SetUp keeps the test body from running, so the tests use the cache pointer without
    // checking it.
    void SetUp() override
    {
        if (cache == nullptr)
            GTEST_SKIP() << "scripts/setup has not fetched the published lexicon";
    }

    // Loading, chunking and the final token check share this one set, so a token outside it points
    // to the chunker or the lexicon, not to differing vocabularies.
    static const PhonemeSet& allowed()
    {
        static const PhonemeSet symbols = testing_support::englishPhonemes();
        return symbols;
    }

    static inline LexiconCache* cache = nullptr;
};

TEST_F(PublishedLexiconTest, HoldsTheEnglishWordsInTheVocabularysSymbols)
{
    const auto lexicons = cache->lexicons();
    EXPECT_GT(lexicons.word->size(), 100000u);
    EXPECT_FALSE(lexicons.caseSensitive->empty());
    EXPECT_EQ(lexicons.word->at("hello"), (Tokens { "h", "ə", "l", "ˈ", "O" }));
    // The entry count covers both maps, so it exceeds the size of the lower-case one as soon as
    // there is a case-sensitive word.
    EXPECT_GT(cache->metrics().entryCount, static_cast<int64_t>(lexicons.word->size()));
}

TEST_F(PublishedLexiconTest, ChunksARealTextWithEveryWordSpoken)
{
    const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(
        "Dr. Smith paid $2.5 million for 25 km of road in the 1990s, i.e. far too much. The tomato "
        "[tomato](/təmˈAtO/) was fine; zyxquorp was not! At 3:05 he left.");
    const auto lexicons = cache->lexicons();
    const auto chunks = orvanta::KokoroChunker::chunk(
        prepared.text, *lexicons.word, *lexicons.caseSensitive, 124, false, allowed(), prepared.phoneticOverrides);
    std::vector<std::string> words;
    for (const auto& chunk : chunks) {
        EXPECT_LE(chunk.phonemes.size(), 110u);
        for (const auto& token : chunk.phonemes)
            EXPECT_TRUE(token == " " || allowed().contains(token)) << token;
        words.insert(words.end(), chunk.words.begin(), chunk.words.end());
    }
    // The list holds the words after rewriting: "$2.5 million" gives "two point five million
    // dollars" and "3:05" gives "3 oh 5". The invented "zyxquorp" must appear too, since a word
    // missing from the lexicon may not vanish.
    EXPECT_EQ(words,
        (Tokens { "Doctor", "Smith", "paid", "two", "point", "five", "million", "dollars", "for", "25", "kilometers",
            "of", "road", "in", "the", "1990s", "that", "is", "far", "too", "much", "The", "tomato", "tomato", "was",
            "fine", "zyxquorp", "was", "not", "At", "3", "oh", "5", "he", "left" }));
    // The second tomato is read as its inline pronunciation says.
    std::string spoken;
    for (const auto& chunk : chunks) {
        for (const auto& token : chunk.phonemes)
            spoken += token;
    }
    // The tokens were joined first, so the search does not depend on how the chunker splits the
    // pronunciation.
    EXPECT_NE(spoken.find("təmˈAtO"), std::string::npos) << spoken;
}

} // namespace
