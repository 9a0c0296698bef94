/*
 * Checks three small value types: the error that renders its message, the UUID parsed from and
 * printed as text, and the parser that turns an internet date-time into an instant or nothing. The
 * tests share no state and run in any order. The two parsers answer with an empty optional for
 * text they refuse, so the tests look at whether a value came back as well as what it is.
 */
#include <gtest/gtest.h>

#include "TessivarCore/State/InternetDateTime.h"
#include "TessivarCore/State/TessivarError.h"
#include "TessivarCore/State/Uuid.h"

namespace {

using tessivar::TessivarError;
using tessivar::Uuid;

TEST(TessivarError, Messages)
{
    using Kind = TessivarError::Kind;
    // The detail goes into the message untouched: " disk " keeps both spaces, and an empty detail
    // still leaves "Network error: " with its trailing space. The last two kinds are built without
    // a detail.
    const std::pair<TessivarError, const char*> cases[] = {
        { TessivarError(Kind::permissionDenied, "microphone"), "Permission denied: microphone" },
        { TessivarError(Kind::networkError, ""), "Network error: " },
        { TessivarError(Kind::storageError, " disk "), "Storage error:  disk " },
        { TessivarError(Kind::routingError, "x"), "Routing error: x" },
        { TessivarError(Kind::audioError, "x"), "Audio error: x" },
        { TessivarError(Kind::modelDownloadFailure, "x"), "Model download failed: x" },
        { TessivarError(Kind::modelIntegrityViolation, "x"), "Model integrity check failed: x" },
        { TessivarError(Kind::engineNotAvailable), "Speech engine is not available" },
        { TessivarError(Kind::modelNotFound), "Speech model not found" },
    };
    for (const auto& [error, message] : cases)
        EXPECT_STREQ(error.what(), message);
}

TEST(Uuid, TextFormAndRandomness)
{
    const auto parsed = Uuid::fromString("3f2a9c1b-0000-4abc-8def-0123456789ab");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toString(), "3F2A9C1B-0000-4ABC-8DEF-0123456789AB");
    // Printing gives upper case while the input was lower case, so this round trip also shows that
    // parsing takes either case.
    EXPECT_EQ(Uuid::fromString(parsed->toString()), parsed);
    EXPECT_EQ(Uuid::fromString("00000000-0000-0000-0000-000000000000"), Uuid()) << "a value, not a failure";
    // The dashes must stand in their places and nothing may surround the text: braces, a trailing
    // carriage return, a plus sign for a dash and the digit g are each refused.
    for (const char* refused : { "", "3f2a9c1b00004abc8def0123456789ab", "3f2a9c1b-0000-4abc-8def-0123456789ag",
             "{3f2a9c1b-0000-4abc-8def-0123456789a}", "{3f2a9c1b-0000-4abc-8def-0123456789ab}",
             "3f2a9c1b-0000-4abc-8def-0123456789ab\r", "3f2a9c1b+0000-4abc-8def-0123456789ab",
             "------------------------------------" })
        EXPECT_FALSE(Uuid::fromString(refused)) << refused;

    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    EXPECT_NE(first, second);
    // Index 14 follows 8 digits, a dash, 4 digits and a dash, so it is the version digit, which is
    // 4 in a random UUID.
    EXPECT_EQ(first.toString()[14], '4');
}

TEST(InternetDateTime, ReadsTheInstantsTheClockHoldsAndNoOthers)
{
    using namespace std::chrono;
    // The clock counts nanoseconds in 64 bits: from 1677-09-21T00:12:43.15Z
    // to 2262-04-11T23:47:16.85Z.
    const auto latest = sys_days(2262y / 4 / 11) + 23h + 47min + 16s;
    // Only whole seconds can be read, so the lower limit 00:12:43.15 rounds up to second 44, while
    // the upper limit 23:47:16.85 rounds down to 16.
    const auto earliest = sys_days(1677y / 9 / 21) + 12min + 44s;
    // The offset is applied before the range is judged: 01:47:16+02:00 on 12 April is 23:47:16Z on
    // the 11th and fits, while 23:47:16-00:01 is 23:48:16Z and does not.
    const std::pair<const char*, std::optional<sys_seconds>> cases[] = {
        { "2262-04-11T23:47:16Z", latest },
        { "2262-04-12T01:47:16+02:00", latest },
        { "1677-09-21T00:12:44Z", earliest },
        { "1677-09-20T23:12:44-01:00", earliest },
        { "2262-04-11T23:47:17Z", std::nullopt },
        { "2262-04-11T23:47:16-00:01", std::nullopt },
        { "1677-09-21T00:12:43Z", std::nullopt },
        { "2300-01-01T00:00:00Z", std::nullopt },
        { "0000-01-01T00:00:00Z", std::nullopt },
        { "9999-12-31T23:59:59Z", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = tessivar::parseInternetDateTime(text);
        // Must be an ASSERT, since the dereference below needs both optionals to hold a value.
        ASSERT_EQ(parsed.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*parsed, *expected);
        }
    }
}

} // namespace
