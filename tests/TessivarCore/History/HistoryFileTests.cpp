/*
 * Pins down the text form of a saved transcription and the values derived from a record. Rendered
 * files are compared byte for byte, then read back to show that texts and names survive, and
 * edited copies of a valid file show which deviations the parser refuses and which it accepts. The
 * other tests cover word counts, display strings, file names and number formatting. Results in
 * local time depend on TZ, so the tests that check them set it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "Support/ScopedEnvironment.h"
#include "TessivarCore/History/HistoryFile.h"

namespace {

using namespace std::chrono;
using tessivar::TranscriptionRecord;
using tessivar::Uuid;

// 2025-01-15T14:30:05Z and a fraction that the file drops.
const tessivar::TimePoint sampleTime = sys_days(2025y / 1 / 15) + 14h + 30min + 5s + 250ms;

// Persona and app stay unset, so the optional header lines are absent. The id is written in lower
// case here, while the file shows it in upper case and the file name in lower case.
TranscriptionRecord plainRecord()
{
    TranscriptionRecord record;
    record.id = *Uuid::fromString("3f2a9c1b-5d6e-4f70-8a9b-0c1d2e3f4a5b");
    record.timestamp = sampleTime;
    record.duration = 12.5;
    record.rawText = "um hello world";
    record.processedText = "Hello world.";
    return record;
}

struct UtcZone {
    UtcZone()
    {
        // tzset has to follow the change, because the C library keeps the zone it has already
        // worked out.
        environment.set("TZ", "UTC");
        ::tzset();
    }
    ~UtcZone() { ::tzset(); }
    testing_support::ScopedEnvironment environment;
};

TEST(HistoryFile, OrdinaryRecordsAreLaidOutExactly)
{
    // The word count of 2 comes from the processed text, as the raw text has three words.
    // was_processed is false although the texts differ, because no persona is set. The file ends
    // without a line break.
    EXPECT_EQ(tessivar::renderHistoryFile(plainRecord()),
        "---\n"
        "id: 3F2A9C1B-5D6E-4F70-8A9B-0C1D2E3F4A5B\n"
        "timestamp: 2025-01-15T14:30:05Z\n"
        "duration: 12.5\n"
        "word_count: 2\n"
        "was_processed: false\n"
        "---\n"
        "\n"
        "## Original Transcription\n"
        "\n"
        "um hello world\n"
        "\n"
        "## Processed Text\n"
        "\n"
        "Hello world.");

    auto full = plainRecord();
    full.duration = 3.0;
    // None of these lines can be taken for a fence or a section heading: the dashes stand inside a
    // line, one line has a single # and the last has no space after ##. They are therefore written
    // unchanged.
    full.rawText = "first line\nsecond --- line\n# not a heading\n##no space";
    full.personaId = "cleanup";
    full.personaName = "Cleanup";
    full.appBundleId = "org.example.Editor";
    full.appName = "Editor";
    EXPECT_EQ(tessivar::renderHistoryFile(full),
        "---\n"
        "id: 3F2A9C1B-5D6E-4F70-8A9B-0C1D2E3F4A5B\n"
        "timestamp: 2025-01-15T14:30:05Z\n"
        "duration: 3.0\n"
        "persona: cleanup\n"
        "persona_name: Cleanup\n"
        "app_bundle_id: org.example.Editor\n"
        "app_name: Editor\n"
        "word_count: 2\n"
        "was_processed: true\n"
        "---\n"
        "\n"
        "## Original Transcription\n"
        "\n"
        "first line\nsecond --- line\n# not a heading\n##no space\n"
        "\n"
        "## Processed Text\n"
        "\n"
        "Hello world.");
}

TEST(HistoryFile, TextsAndNamesSurviveTheRoundTrip)
{
    struct Case {
        const char* name;
        std::string rawText;
        std::string processedText;
        std::string personaName;
        // Differs from personaName only where the name has line breaks. A header value must fit on
        // one line, so each break becomes one space, and \r\n counts as a single break.
        std::string expectedPersonaName;
    };
    // A raw text with its own "## Processed Text" line would end its section early and push "fake"
    // into the processed text unless such lines are escaped. Lines that already start with a
    // backslash must also come back unchanged, so the escaping has to be reversible.
    const Case cases[] = {
        { "plain", "hello", "Hello.", "Cleanup", "Cleanup" },
        { "fence in text", "a\n---\nb", "---", "Cleanup", "Cleanup" },
        { "heading line in raw text", "intro\n## Notes\nmore", "x", "P", "P" },
        { "processed heading in raw text", "## Processed Text\nfake", "real", "P", "P" },
        { "processed heading inside a line", "say ## Processed Text now", "real", "P", "P" },
        { "indented headings in raw text", "intro\n  ## Processed Text\nfake\n\t## Original Transcription", "real", "P",
            "P" },
        { "indented heading after an indented escape", "  \\## x\n ## Processed Text", "real", "P", "P" },
        { "escaped-looking lines", "\\## kept\n\\\\## also", "## top\n\\## second", "P", "P" },
        { "outer white space", "\n\n  spaced  \n\n", " x ", "P", "P" },
        { "fence in name", "a", "b", "my---persona", "my---persona" },
        { "name is a fence", "a", "b", "---", "---" },
        { "line breaks in name", "a", "b", "two\nlines\r\nand\rmore", "two lines and more" },
        { "name forging a key", "a", "b", "x\napp_name: Forged", "x app_name: Forged" },
        { "unicode", "Grüße 🧹", "Grüße 🧹", "Änderung", "Änderung" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto record = plainRecord();
        record.rawText = item.rawText;
        record.processedText = item.processedText;
        record.personaId = "p";
        record.personaName = item.personaName;
        // Set in each case so that a persona name that smuggles in an app_name line would show up
        // as a changed app name.
        record.appName = "Editor";
        const auto read = tessivar::parseHistoryFile(tessivar::renderHistoryFile(record));
        ASSERT_TRUE(read);
        // Reading drops spaces and line breaks at both ends of a text, so "\n\n  spaced  \n\n"
        // comes back as "spaced". The npos check covers a text of nothing but white space, for
        // which substr would throw.
        auto trim = [](const std::string& text) {
            const auto first = text.find_first_not_of(" \n");
            return first == std::string::npos ? std::string()
                                              : text.substr(first, text.find_last_not_of(" \n") - first + 1);
        };
        EXPECT_EQ(read->rawText, trim(item.rawText));
        EXPECT_EQ(read->processedText, trim(item.processedText));
        EXPECT_EQ(read->personaName, item.expectedPersonaName);
        EXPECT_EQ(read->appName, "Editor");
        EXPECT_EQ(read->id, record.id);
        EXPECT_EQ(read->timestamp, floor<seconds>(sampleTime));
        EXPECT_EQ(read->duration, 12.5);
    }
}

TEST(HistoryFile, WhatIsNotARecord)
{
    const std::string valid = tessivar::renderHistoryFile(plainRecord());
    // Changes one spot of a valid file, so that a refusal has a single cause. The text to replace
    // must occur in the file: otherwise find gives npos and replace throws.
    auto replaced = [&](std::string from, std::string to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string crlf;
    for (char character : valid)
        crlf += character == '\n' ? std::string("\r\n") : std::string(1, character);
    // For the missing fence, the search for "---\n\n" skips the opening fence, which is followed
    // by the id line, and cuts just before the closing one. The years 2300 and 1600 lie outside
    // the span of about 1677 to 2262 that a signed 64-bit count of nanoseconds since 1970 can
    // hold.
    const std::pair<const char*, std::string> refused[] = {
        { "carriage returns", crlf },
        { "fraction of a second", replaced("14:30:05Z", "14:30:05.250Z") },
        { "no zone", replaced("14:30:05Z", "14:30:05") },
        { "bad id", replaced("3F2A9C1B-", "3F2A9C1X-") },
        { "no duration", replaced("duration: 12.5\n", "") },
        { "duration not a number", replaced("12.5", "twelve") },
        { "no closing fence", valid.substr(0, valid.find("---\n\n")) },
        { "not UTF-8", replaced("um hello", "um \xff hello") },
        { "year past what the clock holds", replaced("2025-01-15T14:30:05Z", "2300-01-01T00:00:00Z") },
        { "year before what the clock holds", replaced("2025-01-15T14:30:05Z", "1600-01-01T00:00:00Z") },
        { "empty", "" },
    };
    for (const auto& [name, text] : refused)
        EXPECT_FALSE(tessivar::parseHistoryFile(text)) << name;

    // 16:30:05 at two hours ahead of UTC is the same instant as 14:30:05Z.
    const auto offset = tessivar::parseHistoryFile(replaced("14:30:05Z", "16:30:05+02:00"));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->timestamp, floor<seconds>(sampleTime));
    const auto lower = tessivar::parseHistoryFile(replaced("3F2A9C1B-5D6E", "3f2a9c1b-5d6e"));
    ASSERT_TRUE(lower);
    // Adds a persona line without a value. It reads as a present but empty string; an absent
    // optional would not compare equal to "".
    const auto emptyValue = tessivar::parseHistoryFile(replaced("word_count", "persona:\nword_count"));
    ASSERT_TRUE(emptyValue);
    EXPECT_EQ(emptyValue->personaId, "");
    // A complete header is enough for a record, and missing sections read as empty texts.
    const auto noHeadings = tessivar::parseHistoryFile(valid.substr(0, valid.find("## Original")));
    ASSERT_TRUE(noHeadings);
    EXPECT_EQ(noHeadings->rawText, "");
    EXPECT_EQ(noHeadings->processedText, "");
}

TEST(TranscriptionRecord, DerivedValues)
{
    struct Case {
        std::optional<std::string> persona;
        std::string raw;
        std::string processed;
        bool wasProcessed;
    };
    // A record counts as processed only if it has a persona and its two texts differ.
    const Case cases[] = {
        { "cleanup", "same", "same", false },
        { "cleanup", "um same", "Same.", true },
        { std::nullopt, "um same", "Same.", false },
    };
    for (const auto& item : cases) {
        auto record = plainRecord();
        record.personaId = item.persona;
        record.rawText = item.raw;
        record.processedText = item.processed;
        EXPECT_EQ(record.wasProcessed(), item.wasProcessed) << item.processed;
    }
    auto record = plainRecord();
    // Only spaces split, and runs of them give no empty words, so the two words are "two" and
    // "words\tand\nbreaks".
    record.processedText = "  two   words\tand\nbreaks ";
    EXPECT_EQ(record.wordCount(), 2) << "tabs and line breaks do not separate words";
}

TEST(TranscriptionRecord, Displays)
{
    UtcZone zone;
    // Below a minute the value is rounded, so 59.6 gives "60s". From 60 on the seconds are cut
    // off: 3725.9 is 62 minutes and 5.9 seconds, shown as "62m 5s", with no hours. Values that fit
    // no integer show as dashes.
    const std::pair<double, const char*> durations[] = {
        { 12.4, "12s" },
        { 59.6, "60s" },
        { 60.0, "1m 0s" },
        { 3725.9, "62m 5s" },
        { 0, "0s" },
        { std::nan(""), "--" },
        { 1e300, "--" },
    };
    for (const auto& [duration, text] : durations) {
        auto record = plainRecord();
        record.duration = duration;
        EXPECT_EQ(record.formattedDuration(), text) << duration;
    }
    auto record = plainRecord();
    EXPECT_EQ(record.fileName(), "2025-01-15_14-30-05_3f2a9c1b.md");
    // The argument plays the part of the current time. One hour later is the same day, 24 hours
    // later makes the record yesterday's, and after three days the date is shown.
    EXPECT_EQ(record.formattedTimestamp(sampleTime + 1h), "Today at 2:30 PM");
    EXPECT_EQ(record.formattedTimestamp(sampleTime + 24h), "Yesterday at 2:30 PM");
    EXPECT_EQ(record.formattedTimestamp(sampleTime + 72h), "Jan 15 at 2:30 PM");
    // Nine minutes past midnight checks that hour 0 is shown as 12 AM, with the minute padded and
    // the day not.
    record.timestamp = sys_days(2025y / 1 / 5) + 0h + 9min;
    EXPECT_EQ(record.formattedTimestamp(sampleTime), "Jan 5 at 12:09 AM");
}

TEST(TranscriptionRecord, FileNameUsesLocalTime)
{
    testing_support::ScopedEnvironment environment;
    // In a POSIX zone string the sign counts westward, so -5:30 means five and a half hours ahead
    // of UTC and 14:30:05 becomes 20:00:05.
    environment.set("TZ", "IST-5:30");
    ::tzset();
    EXPECT_EQ(plainRecord().fileName(), "2025-01-15_20-00-05_3f2a9c1b.md");
    environment.set("TZ", "UTC");
    ::tzset();
}

TEST(HistoryFile, ShortestDecimal)
{
    // Whole values keep ".0" to stay recognizable as decimals. The exponent form begins at 1e16
    // for large values and has taken over at 1e-05 for small ones, while 0.0001 is still written
    // out.
    const std::pair<double, const char*> cases[] = {
        { 12.5, "12.5" },
        { 3.0, "3.0" },
        { 0.0, "0.0" },
        { 1e-05, "1e-05" },
        { 0.0001, "0.0001" },
        { 0.1, "0.1" },
        { 1e16, "1e+16" },
        { 123456789012345.0, "123456789012345.0" },
        { -2.5, "-2.5" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(tessivar::shortestDecimal(value), text);
}

} // namespace
