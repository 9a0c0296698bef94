/*
 * Feeds small hand-made inputs to the functions that turn published token lists, vocabularies,
 * voices and dictionaries into JSON, then parses or compares the result. Damaged input has to end
 * in std::invalid_argument and never in partial output. The conversions are called directly on
 * strings, without a hub or any files.
 */
#include <bit>
#include <cstring>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Inference/FileConversions.h"

namespace {

namespace FileConversions = platform::FileConversions;
using Json = nlohmann::json;

TEST(FileConversionsTest, ParakeetVocabularySplitsAtTheLastSpace)
{
    // The id follows the last space, so "a b 2" gives the piece "a b" with id 2. The carriage
    // return is dropped and the blank line skipped.
    const auto json
        = Json::parse(FileConversions::parakeetVocabulary("<unk> 0\n\xe2\x96\x81the 1\na b 2\r\n\n<blk> 3\n"));
    EXPECT_EQ(json, (Json { { "0", "<unk>" }, { "1", "\xe2\x96\x81the" }, { "2", "a b" }, { "3", "<blk>" } }));
    // In order: no lines at all, no id, an id that is not a number, a negative one, one with
    // trailing letters, bytes that cannot occur in UTF-8, and a three-byte character missing its
    // last byte.
    for (std::string_view bad :
        { "", "piece\n", "piece x\n", "piece -1\n", "piece 1x\n", "\xff\xfe 1\n", "\xe2\x96 1\n" })
        EXPECT_THROW(FileConversions::parakeetVocabulary(bad), std::invalid_argument) << bad;
}

TEST(FileConversionsTest, KokoroVocabularyKeepsTheModelVocabInOrder)
{
    const std::string converted
        = FileConversions::kokoroVocabulary(R"({"version":"1.0","model":{"vocab":{"$":0,";":1,"a":43}}})");
    // Comparing text and not parsed JSON also fixes the compact form and shows that the version
    // member is left out.
    EXPECT_EQ(converted, R"({"vocab":{"$":0,";":1,"a":43}})");
    for (std::string_view bad :
        { R"({"model":{"vocab":{"$":0)", "[]", R"({"model":{}})", R"({"model":{"vocab":{"a":"x"}}})" })
        EXPECT_THROW(FileConversions::kokoroVocabulary(bad), std::invalid_argument) << bad;
}

TEST(FileConversionsTest, VoiceRowsAreKeyedByTheirIdCount)
{
    // Each value is column / 8 + row, which a float holds exactly, so a misplaced row or column
    // shows. Row 0 belongs to key "3" and row 509 to "512"; the last value is 509 + 255 / 8 =
    // 540.875.
    std::vector<float> rows(510 * 256);
    for (size_t index = 0; index < rows.size(); ++index)
        rows[index] = static_cast<float>(index % 256) / 8.0f + static_cast<float>(index / 256);
    std::string bytes(rows.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), rows.data(), bytes.size()); // this machine is little-endian, as the files are

    const auto voice = Json::parse(FileConversions::kokoroVoice(bytes));
    ASSERT_EQ(voice.size(), 510u);
    EXPECT_FALSE(voice.contains("2"));
    ASSERT_EQ(voice["3"].size(), 256u);
    EXPECT_EQ(voice["3"][1].get<float>(), 0.125f);
    EXPECT_EQ(voice["512"][255].get<float>(), 509.0f + 255.0f / 8.0f);

    // One byte less no longer makes 510 full rows.
    EXPECT_THROW(FileConversions::kokoroVoice(bytes.substr(1)), std::invalid_argument);
    // JSON has no way to write NaN, so a voice holding one is refused.
    const float notANumber = NAN;
    std::memcpy(bytes.data(), &notANumber, sizeof(float));
    EXPECT_THROW(FileConversions::kokoroVoice(bytes), std::invalid_argument);
}

TEST(FileConversionsTest, LexiconTakesGoldOverSilverAndSplitsCodePoints)
{
    const std::string gold = R"({"water":"wˈɔɾəɹ","Apple":{"DEFAULT":"ˈæpəl","NOUN":null},"odd":{"VERB":"x"}})";
    const std::string silver = R"({"water":"wrong","button":"bˈʌʔn","nothing":null})";
    const auto lexicon = Json::parse(FileConversions::pronunciationLexicon(gold, silver));
    // Gold wins for "water", and its tap ɾ becomes T; the glottal stop in "button" becomes t.
    // "Apple" takes its DEFAULT form and, being capitalised, goes to caseSensitive. Entries
    // without a DEFAULT or with null are dropped.
    EXPECT_EQ(lexicon["lower"]["water"], (Json { "w", "ˈ", "ɔ", "T", "ə", "ɹ" }));
    EXPECT_EQ(lexicon["lower"]["button"], (Json { "b", "ˈ", "ʌ", "t", "n" }));
    EXPECT_EQ(lexicon["caseSensitive"]["Apple"], (Json { "ˈ", "æ", "p", "ə", "l" }));
    EXPECT_FALSE(lexicon["lower"].contains("odd"));
    EXPECT_FALSE(lexicon["lower"].contains("nothing"));
    EXPECT_THROW(FileConversions::pronunciationLexicon(R"({"a":)", silver), std::invalid_argument);
    // Two valid but empty dictionaries are an error too.
    EXPECT_THROW(FileConversions::pronunciationLexicon("{}", "{}"), std::invalid_argument);
}

TEST(FileConversionsTest, BuiltInLexiconHasBothMembers)
{
    const auto lexicon = Json::parse(FileConversions::builtInLexicon());
    EXPECT_EQ(lexicon["lower"]["the"], (Json { "ð", "ə" }));
    EXPECT_FALSE(lexicon["caseSensitive"].empty());
}

} // namespace
