/*
 * Pins the messages of TTSError and the values and helpers of TtsConstants. Expected values are
 * mostly written as literals, so a changed constant or message needs a matching change here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"

namespace {

using orvanta::TTSError;
namespace TtsConstants = orvanta::TtsConstants;

TEST(TTSErrorTest, DescriptionsWrapEveryPayload)
{
    struct Case {
        TTSError error;
        const char* description;
    };
    // The payload is put into the sentence of its kind unchanged. An empty one therefore leaves
    // two spaces in "Model  is corrupted", and one that is already a sentence gives "not available
    // not found".
    const Case cases[] = {
        { TTSError::downloadFailed(""), "Download failed: " },
        { TTSError::processingFailed(""), "Processing failed: " },
        { TTSError::corruptedModel(""), "Model  is corrupted" },
        { TTSError::modelNotFound(""), "Model  not found" },
        { TTSError::modelNotFound("kokoro_21_15s.mlmodelc"), "Model kokoro_21_15s.mlmodelc not found" },
        { TTSError::modelNotFound("Kokoro reference embedding model not available"),
            "Model Kokoro reference embedding model not available not found" },
        { TTSError::processingFailed("Input text is empty"), "Processing failed: Input text is empty" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_STREQ(c.error.what(), c.description);
    }
    EXPECT_EQ(TTSError::modelNotFound("x").kind(), TTSError::Kind::modelNotFound);
    EXPECT_EQ(TTSError::modelNotFound("x").payload(), "x");
}

TEST(TtsConstantsTest, CatalogueIsSortedUniqueAndHoldsTheRecommendedVoice)
{
    const auto& voices = TtsConstants::availableVoices;
    // ASSERT stops the test on a wrong size, since the checks below index up to 53.
    ASSERT_EQ(voices.size(), 54u);
    EXPECT_EQ(voices[0], "af_alloy");
    EXPECT_EQ(voices[3], TtsConstants::recommendedVoice);
    EXPECT_EQ(voices[53], "zm_yunyang");
    EXPECT_TRUE(std::is_sorted(voices.begin(), voices.end()));
    // A sorted list may still hold equal neighbours; a set drops them, so equal sizes prove that
    // there are none.
    EXPECT_EQ(std::set(voices.begin(), voices.end()).size(), voices.size());
}

TEST(TtsConstantsTest, ShortVariantGuardBounds)
{
    EXPECT_EQ(TtsConstants::shortVariantGuardSamples, 2400);
    EXPECT_EQ(TtsConstants::shortVariantGuardThresholdSamples, 108000);
}

TEST(TtsConstantsTest, DelimitersAreWholeCharacters)
{
    for (std::string_view bracket : { "(", ")", "[", "]", "{", "}" })
        EXPECT_TRUE(TtsConstants::isDelimiterCharacter(bracket)) << bracket;
    // "((" and the empty string show that the whole argument must be one bracket, not merely begin
    // with one.
    for (std::string_view other : { "<", "a", "((", "" })
        EXPECT_FALSE(TtsConstants::isDelimiterCharacter(other)) << other;
}

TEST(TtsConstantsTest, WhitespacePatternCollapsesEveryRunToOneSpace)
{
    // The runs include a no-break space followed by an em space, so the pattern must reach beyond
    // ASCII white space.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8("a\tb  c\nd\u00a0\u2003e");
    UErrorCode status = U_ZERO_ERROR;
    // The caller owns the new matcher. It refers to the input instead of copying it, so the input
    // must outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(TtsConstants::whitespacePattern().matcher(input, status));
    ASSERT_TRUE(U_SUCCESS(status));
    std::string output;
    matcher->replaceAll(" ", status).toUTF8String(output);
    EXPECT_EQ(output, "a b c d e");
    // Equal addresses show that both calls return the same pattern object.
    EXPECT_EQ(&TtsConstants::whitespacePattern(), &TtsConstants::whitespacePattern());
}

} // namespace
