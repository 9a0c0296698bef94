/*
 * Checks the JSON form of the speech model, the profile and the transcript, and the raw text that
 * stands for the engine type inside it. Most tests encode a value, look at the keys, decode it
 * again, then damage a copy to see what the decoder refuses. Absent optional fields are left out
 * when encoding, while a missing required field is an error.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TessivarCore/State/Profile.h"
#include "TessivarCore/State/SpeechModel.h"

namespace {

using nlohmann::json;
using tessivar::SpeechEngineType;

TEST(SpeechEngineType, RawValue)
{
    EXPECT_EQ(tessivar::rawValue(SpeechEngineType::orvanta), "Parakeet ASR");
    EXPECT_EQ(tessivar::speechEngineTypeFromRawValue("Parakeet ASR"), SpeechEngineType::orvanta);
    // The match is exact: another case, an empty text or a trailing space gives no engine.
    for (const char* other : { "parakeet asr", "", "Parakeet ASR " })
        EXPECT_FALSE(tessivar::speechEngineTypeFromRawValue(other)) << other;
}

TEST(SpeechModel, JsonForm)
{
    const tessivar::SpeechModel model { "v3", "Parakeet", 600000000, "en", "https://example.org/m", std::nullopt,
        SpeechEngineType::orvanta };
    const json encoded = tessivar::toJson(model);
    EXPECT_FALSE(encoded.contains("sha256"));
    EXPECT_EQ(encoded["engineType"], "Parakeet ASR");
    const auto decoded = tessivar::speechModelFromJson(encoded);
    EXPECT_EQ(decoded.size, 600000000);
    EXPECT_EQ(decoded.sha256, std::nullopt);

    // An unknown engine name fails the whole decoding instead of falling back to a default engine.
    json otherEngine = encoded;
    otherEngine["engineType"] = "Whisper";
    EXPECT_THROW(tessivar::speechModelFromJson(otherEngine), json::exception);
    json missing = encoded;
    missing.erase("language");
    EXPECT_THROW(tessivar::speechModelFromJson(missing), json::exception);
}

TEST(Profile, JsonForm)
{
    const tessivar::Profile profile { tessivar::Uuid::random(), "Mail", std::nullopt, std::nullopt, std::nullopt,
        { true, true, false, false }, "clipboard" };
    const json encoded = tessivar::toJson(profile);
    std::vector<std::string> keys;
    for (const auto& [key, value] : encoded.items())
        keys.push_back(key);
    // The JSON library keeps object keys sorted, so the list is alphabetical whatever the order of
    // encoding. The three absent optionals have no key.
    EXPECT_EQ(keys, (std::vector<std::string> { "formatting", "id", "name", "routingDestination" }));
    const auto decoded = tessivar::profileFromJson(encoded);
    EXPECT_EQ(decoded.id, profile.id);
    EXPECT_FALSE(decoded.prePrompt);
    EXPECT_TRUE(decoded.formatting.addPunctuation);

    // Each formatting switch is required, so leaving out a single one is an error and does not
    // read as false.
    for (const char* key : { "capitalizeSentences", "addPunctuation", "removeFillerWords", "paragraphBreaks" }) {
        json incomplete = encoded;
        incomplete["formatting"].erase(key);
        EXPECT_THROW(tessivar::profileFromJson(incomplete), json::exception) << key;
    }
    // A null reads the same as an absent optional, and an unknown key is ignored.
    json withNull = encoded;
    withNull["prePrompt"] = nullptr;
    withNull["unknown"] = 1;
    EXPECT_FALSE(tessivar::profileFromJson(withNull).prePrompt);
}

TEST(Transcript, JsonRoundTrip)
{
    // The time is midnight at the start of a day, so the round trip is checked without any
    // fraction of a second.
    const tessivar::Transcript transcript { tessivar::Uuid::random(), "hello",
        std::chrono::sys_days(std::chrono::year(2025) / 1 / 31), 3.5, SpeechEngineType::orvanta };
    const auto decoded = tessivar::transcriptFromJson(tessivar::toJson(transcript));
    EXPECT_EQ(decoded.id, transcript.id);
    EXPECT_EQ(decoded.timestamp, transcript.timestamp);
    EXPECT_EQ(decoded.duration, 3.5);
}

} // namespace
