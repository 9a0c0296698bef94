/*
 * Checks how IPA strings are turned into the symbols of an allowed vocabulary. mapIPA takes each
 * string as a unit, alone or with its neighbour, and drops what it cannot place. mapIPAPieces goes
 * further and breaks such a string into its scalars.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/Text/PhonemeMapper.h"

namespace {

using orvanta::PhonemeSet;
using orvanta::PhonemeMapper::mapIPA;
using Tokens = std::vector<std::string>;

TEST(PhonemeMapperTest, PlacesEachStringAloneInAPairThroughTheTableOrNotAtAll)
{
    const struct {
        const char* name;
        Tokens ipa;
        PhonemeSet allowed;
        Tokens expected;
    } cases[] = {
        { "nothing allowed", { "a", "b" }, {}, {} },
        { "no input", {}, { "a" }, {} },
        { "pair folded by the table", { "t", "\u0283" }, { "\u02A7" }, { "\u02A7" } },
        { "allowed singles win over the pair", { "t", "\u0283" }, { "\u02A7", "t", "\u0283" }, { "t", "\u0283" } },
        { "voiced affricate", { "d", "\u0292" }, { "\u02A4" }, { "\u02A4" } },
        { "pair allowed as it stands", { "a", "\u026A" }, { "a\u026A" }, { "a\u026A" } },
        { "tied affricate alone", { "t\u0361\u0283" }, { "\u02A7" }, { "\u02A7" } },
        { "diphthong alone", { "e\u026A" }, { "e" }, { "e" } },
        { "near symbols", { "\u0279", "\u027E", "\u026B", "\u0252" }, { "r", "t", "l", "\u0251" },
            { "r", "t", "l", "\u0251" } },
        { "a single allowed string is taken alone", { "e", "\u026A" }, { "e" }, { "e" } },
        { "unknown symbols leave no trace", { "\u0294", "a" }, { "a" }, { "a" } },
        { "whole words are not split", { "d\u0292i\u02D0" }, { "\u02A4", "i" }, {} },
    };
    for (const auto& [name, ipa, allowed, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mapIPA(ipa, allowed), expected);
    }
}

// espeak-ng answers some words in several pieces ("mp3"): each piece that
// cannot be placed whole is spoken symbol by symbol, with pairs folded.
TEST(PhonemeMapperTest, PiecesThatCannotBePlacedWholeAreMappedScalarByScalar)
{
    using orvanta::PhonemeMapper::mapIPAPieces;
    const PhonemeSet allowed { "\u02CC", "\u025B", "m", "p", "\u02C8", "i", "\u02D0", "\u03B8", "r", "\u02A4",
        "\u026A" };
    EXPECT_EQ(mapIPAPieces({ "\u02CC\u025Bmp\u02C8i\u02D0", "\u03B8\u0279\u02C8i\u02D0" }, allowed),
        (Tokens { "\u02CC", "\u025B", "m", "p", "\u02C8", "i", "\u02D0", "\u03B8", "r", "\u02C8", "i", "\u02D0" }));
    EXPECT_EQ(mapIPAPieces({ "d\u0292i\u02D0" }, allowed), (Tokens { "\u02A4", "i", "\u02D0" }));
    // A piece placed whole stays whole.
    EXPECT_EQ(mapIPAPieces({ "e\u026A", "m" }, { "e", "m", "\u026A" }), (Tokens { "e", "m" }));
    // A piece with no allowed symbol gives an empty result, not an error.
    EXPECT_EQ(mapIPAPieces({ "\u00F8\u00F8" }, allowed), Tokens {});
}

} // namespace
