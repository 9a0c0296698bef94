/*
 * Exercises how a voice's embedding vector is found: chosen inside a JSON document, looked up
 * along candidate paths, and fetched with a fallback to another voice. The first two tests call
 * static functions on plain values. The fetch tests store voice files in the fixture's cache
 * folder, then ask for a voice with a phoneme count and a vector width.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::KokoroSynthesizer;
using Json = nlohmann::json;

std::vector<float> row(float value, size_t width = 3)
{
    return std::vector<float>(width, value);
}

TEST(VoiceEmbeddingTest, TheVectorIsChosenByTheDocumentsShape)
{
    struct Case {
        const char* name;
        Json document;
        std::int64_t phonemeCount;
        std::optional<std::vector<float>> vector;
    };
    // Each row repeats its own key as its values, so the returned vector tells which member was
    // chosen.
    const Json byCount { { "10", row(10) }, { "20", row(20) }, { "40", row(40) } };
    // With byCount, 25 phonemes take the row for 20, the largest key not above 25. In the signed
    // case 5 lies below +12 but above -3, so -3 wins.
    const Case cases[] = {
        { "a bare array serves every count", Json(row(1)), 99, row(1) },
        { "embedding wins over the rest", Json { { "embedding", row(2) }, { "af_test", row(3) }, { "10", row(10) } },
            10, row(2) },
        { "a member named after the voice", Json { { "af_test", row(3) }, { "10", row(10) } }, 10, row(3) },
        { "the exact count", byCount, 40, row(40) },
        { "the largest count below", byCount, 25, row(20) },
        { "a signed name counts", Json { { "+12", row(12) }, { "-3", row(-3) } }, 5, row(-3) },
        { "below every count: any array", byCount, 5, row(10) },
        { "strings and nested arrays are no vectors",
            Json { { "a", Json::array({ "x" }) }, { "b", Json::array({ Json::array({ 1 }) }) } }, 5, std::nullopt },
        { "a mixed array is no vector", Json::array({ 1, "2" }), 5, std::nullopt },
        { "a number alone is no vector", Json(3), 5, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KokoroSynthesizer::parseVoiceEmbeddingVector(c.document, "af_test", c.phonemeCount), c.vector);
    }
}

TEST(VoiceEmbeddingTest, CandidatesAreTheWorkingFolderThenTheCache)
{
    const auto candidates
        = KokoroSynthesizer::candidateVoiceEmbeddingURLs("bf_emma", "/home/ada/project", "/cache/voices");
    EXPECT_EQ(candidates,
        (std::vector<std::filesystem::path> {
            "/home/ada/project/voices/bf_emma.json", "/home/ada/project/bf_emma.json", "/cache/voices/bf_emma.json" }));
    // The voice becomes part of a path, so a name with a separator, a bare dot-dot or nothing at
    // all gets no candidates.
    for (const char* voice : { "../bf_emma", "a/b", "..", "" })
        EXPECT_TRUE(KokoroSynthesizer::candidateVoiceEmbeddingURLs(voice, "/home/ada/project", "/cache/voices").empty())
            << voice;
}

class VoiceFetchTest : public ::testing::Test {
protected:
    void putVoice(const std::string& voice, const std::string& bytes) const
    {
        platform::createDirectories(cache.kokoro() / "voices");
        platform::writeFileAtomically(cache.kokoro() / "voices" / (voice + ".json"), bytes);
    }

    testing_support::PrivateCache cache;
};

TEST_F(VoiceFetchTest, AnUnusableVoiceFallsBackToTheRecommendedOne)
{
    // Four values of 3 have the norm sqrt(4 * 9) = 6, expected below.
    putVoice("af_heart", Json(row(3.0f, 4)).dump());
    putVoice("am_damaged", "{not json");
    const auto data = KokoroSynthesizer::fetchVoiceEmbeddingData("am_damaged", 12, 4);
    EXPECT_EQ(data.voiceID, "af_heart");
    EXPECT_FLOAT_EQ(data.l2Norm, 6.0f);
    EXPECT_EQ(KokoroSynthesizer::fetchVoiceEmbeddingData("../escape", 12, 4).voiceID, "af_heart");
}

TEST_F(VoiceFetchTest, TheRecommendedVoiceItselfHasNoSecondChance)
{
    putVoice("af_heart", R"({"name": "no numbers here"})");
    try {
        KokoroSynthesizer::fetchVoiceEmbeddingData("af_heart", 12, 4);
        FAIL() << "an unusable voice must not be spoken";
    } catch (const orvanta::TTSError& error) {
        EXPECT_EQ(error.kind(), orvanta::TTSError::Kind::modelNotFound);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test; the rest of the payload is left open.
        EXPECT_EQ(error.payload().rfind("Voice embedding unavailable for af_heart; checked ", 0), 0u) << error.what();
    }
}

TEST_F(VoiceFetchTest, AWrongWidthFailsAndTheFirstReadIsKept)
{
    // A usable af_heart is stored as well, so the throw shows that 5 values where 4 are wanted do
    // not lead to the fallback.
    putVoice("am_wide", Json(row(1.0f, 5)).dump());
    putVoice("af_heart", Json(row(1.0f, 4)).dump());
    EXPECT_THROW(KokoroSynthesizer::fetchVoiceEmbeddingData("am_wide", 12, 4), orvanta::TTSError);
    putVoice("am_kept", Json(row(2.0f, 4)).dump());
    EXPECT_EQ(KokoroSynthesizer::fetchVoiceEmbeddingData("am_kept", 12, 4).vector, row(2.0f, 4));
    // With the file gone, a fresh search could at best end at af_heart and its ones; twos must
    // come from the kept read, even for another phoneme count.
    std::filesystem::remove(cache.kokoro() / "voices" / "am_kept.json");
    EXPECT_EQ(KokoroSynthesizer::fetchVoiceEmbeddingData("am_kept", 30, 4).vector, row(2.0f, 4));
}

} // namespace
