/*
 * Checks how a pronunciation written inline as [word](/phonemes/) is taken out of the text. The
 * word stays in the prepared text, while the phonemes move into an override that finds its word by
 * index. That index is only right if words are counted as later steps count them, so many cases
 * place punctuation, brackets or other words around the markup. Markup that is malformed, or that
 * names no word, must give no override.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"

namespace {

using orvanta::TtsPhoneticOverride;
using orvanta::TtsTextPreprocessor::preprocessDetailed;
using Tokens = std::vector<std::string>;

TEST(PhoneticMarkupTest, MarkupBecomesItsWordAndAnOverrideOfThatWord)
{
    const struct {
        const char* text;
        const char* expectedText;
        // Counts from zero the words before the marked one in the prepared text. In "Ask the
        // doctor(s) about foo baz." four words come first, so "foo" has index 4. A word of several
        // parts, such as "New York", takes the index of its first part.
        int wordIndex;
        const char* word;
        const char* raw;
        Tokens tokens;
        size_t scalarCount;
    } cases[] = {
        { "Say [tomato](/t\u0259\u02C8me\u026Ato\u028A/) now", "Say tomato now", 1, "tomato",
            "t\u0259\u02C8me\u026Ato\u028A", { "t\u0259\u02C8me\u026Ato\u028A" }, 9 },
        { "[sushi](/s u \u0283 i/)", "sushi", 0, "sushi", "s u \u0283 i", { "s", "u", "\u0283", "i" }, 7 },
        { "[hello]( /h\u0259\u02C8lo\u028A/ )", "hello", 0, "hello", "h\u0259\u02C8lo\u028A",
            { "h\u0259\u02C8lo\u028A" }, 6 },
        // Markup glued to a word is kept apart from it, so that it names its own word.
        { "foo[bar](/b/)", "foo bar", 1, "bar", "b", { "b" }, 1 },
        { "[bar](/b/)baz", "bar baz", 0, "bar", "b", { "b" }, 1 },
        { "x)[bar](/b/)(s)", "x) bar( s)", 1, "bar", "b", { "b" }, 1 },
        // Input cleaning takes out brackets, braces and parentheses: "doctor(s)" is one word.
        { "Ask the doctor(s) about [foo](/k/) baz.", "Ask the doctor(s) about foo baz.", 4, "foo", "k", { "k" }, 1 },
        { "{a}[b](/k/)", "{a} b", 1, "b", "k", { "k" }, 1 },
        { "Visit [New York](/nu j\u0254rk/) today", "Visit New York today", 1, "New York", "nu j\u0254rk",
            { "nu", "j\u0254rk" }, 7 },
        { "don't [read](/r\u025Bd/)", "don't read", 1, "read", "r\u025Bd", { "r\u025Bd" }, 3 },
        { "\U0001F642 [read](/r\u025Bd/)", "\U0001F642 read", 1, "read", "r\u025Bd", { "r\u025Bd" }, 3 },
        { "[a [b](/x/)", "[a b", 1, "b", "x", { "x" }, 1 },
        { "[cafe\u0301](/k/)", "caf\u00E9", 0, "caf\u00E9", "k", { "k" }, 1 },
    };
    for (const auto& [text, expectedText, wordIndex, word, raw, tokens, scalarCount] : cases) {
        SCOPED_TRACE(text);
        const auto result = preprocessDetailed(text);
        EXPECT_EQ(result.text, expectedText);
        // ASSERT ends the test here, since front() on an empty list is undefined.
        ASSERT_EQ(result.phoneticOverrides.size(), 1u);
        const TtsPhoneticOverride& found = result.phoneticOverrides.front();
        EXPECT_EQ(found.wordIndex, wordIndex);
        // For the row with a combining accent the word is in composed form, the same as in the
        // text.
        EXPECT_EQ(found.word, word);
        EXPECT_EQ(found.raw, raw);
        EXPECT_EQ(found.tokens, tokens);
        EXPECT_EQ(found.scalarTokens.size(), scalarCount);
    }
}

TEST(PhoneticMarkupTest, ScalarTokensKeepEveryScalarInOrder)
{
    const auto result = preprocessDetailed("[sushi](/s u \u0283 i/)");
    ASSERT_EQ(result.phoneticOverrides.size(), 1u);
    EXPECT_EQ(result.phoneticOverrides[0].scalarTokens, (Tokens { "s", " ", "u", " ", "\u0283", " ", "i" }));
}

TEST(PhoneticMarkupTest, OverridesCountEveryWordBeforeThem)
{
    // Words left by earlier markup count as well: "tomato" is word 2, "and" 3 and "potato" 4. The
    // comma adds no word, so "you" is 5, "say" 6 and "tomahto" 7.
    const auto result = preprocessDetailed("I say [tomato](/t/) and [potato](/p/), you say [tomahto](/a/)");
    EXPECT_EQ(result.text, "I say tomato and potato you say tomahto");
    std::vector<int> indices;
    for (const auto& found : result.phoneticOverrides)
        indices.push_back(found.wordIndex);
    EXPECT_EQ(indices, (std::vector<int> { 2, 4, 7 }));
}

TEST(PhoneticMarkupTest, MarkupWithoutAWordNamesNoWord)
{
    // Its override would fall on the next word.
    for (const char* text : { "[...](/k/) word", "[(](/k/) word", "[\u2014](/k/)word" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(preprocessDetailed(text).phoneticOverrides.empty());
    }
    // Only the phonemes are dropped; the bracketed text stays.
    EXPECT_EQ(preprocessDetailed("[...](/k/) word").text, "... word");
}

TEST(PhoneticMarkupTest, MalformedMarkupStaysAsWritten)
{
    // The rows cover a space between the bracket and the parenthesis, empty or blank phonemes,
    // empty parentheses, a blank word, and markup that is never closed.
    for (const char* text : { "[hello] (/h\u0259/)", "[word](//)", "[word](/ /)", "[word]()", "[  ](/x/)", "[word](/x/",
             "[word](/x", "[[[", "]()" }) {
        SCOPED_TRACE(text);
        const auto result = preprocessDetailed(text);
        EXPECT_EQ(result.text, text);
        EXPECT_TRUE(result.phoneticOverrides.empty());
    }
}

} // namespace
