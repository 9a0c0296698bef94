/*
 * Checks the UTF-8 validator against a table of byte strings, from plain text to broken, overlong
 * and out-of-range sequences.
 */
#include <gtest/gtest.h>

#include "Platform/Base/UnicodeText.h"

namespace {

TEST(UnicodeText, WellFormedUtf8)
{
    // One literal is split before its "e" because a hex escape swallows every hex digit after it.
    // The text with a NUL states its length, 10, or the view would end at the NUL.
    const std::pair<std::string_view, bool> cases[] = {
        { "", true },
        { "plain", true },
        { "Gr\xc3\xbc\xc3\x9f"
          "e \xf0\x9f\xa7\xb9 \xe2\x96\x81",
            true },
        { std::string_view("nul\0inside", 10), true },
        { "\xf4\x8f\xbf\xbf", true }, // U+10FFFF
        { "\xff", false },
        { "\x80", false }, // a continuation byte alone
        { "\xc3", false }, // cut short
        { "\xe2\x96", false },
        { "\xc0\xaf", false }, // overlong "/"
        { "\xe0\x80\xaf", false },
        { "\xed\xa0\x80", false }, // a surrogate
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "ok\xc3(", false },
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_EQ(platform::isValidUtf8(text), valid);
    }
}

} // namespace
