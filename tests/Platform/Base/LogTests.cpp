/*
 * Checks which log lines reach a recorder and in what form. A line passes if its level is wanted,
 * its text is taken literally, and words wrapped by privateText are masked in the journal form but
 * readable in the revealed one.
 */
#include <gtest/gtest.h>

#include "Platform/Base/Log.h"
#include "Support/LogRecorder.h"

namespace {

using platform::LogLevel;

TEST(Log, DebugLinesOnlyWhenSomebodyAsks)
{
    {
        testing_support::LogRecorder infoAndUp(LogLevel::info);
        // Debug lines may already be wanted outside this test, so hiding is checked just when they
        // are not.
        if (!platform::isLogLevelEnabled(LogLevel::debug)) {
            platform::writeLog(LogLevel::debug, "test", "Log", "hidden");
            EXPECT_FALSE(infoAndUp.contains("hidden"));
        }
        platform::writeLog(LogLevel::info, "test", "Log", "shown");
        EXPECT_TRUE(infoAndUp.contains(LogLevel::info, "shown"));
    }
    testing_support::LogRecorder everything;
    EXPECT_TRUE(platform::isLogLevelEnabled(LogLevel::debug));
    // Percent signs must survive, which they would not if the message were used as a format
    // string.
    platform::writeLog(LogLevel::debug, "test", "Log", "100% literal %s");
    ASSERT_EQ(everything.records().size(), 1u);
    EXPECT_EQ(everything.records()[0].message, "100% literal %s");
    EXPECT_EQ(everything.records()[0].subsystem, "test");
    EXPECT_EQ(everything.records()[0].category, "Log");
}

TEST(Log, PrivateWordsStayOutOfTheJournal)
{
    struct Case {
        std::string words;
        std::string journal;
    };
    // The count is in bytes, control characters included: the last case has 20. Its \x02 and \x03
    // must not let a part of the words slip into the journal, nor show up in the revealed text.
    const Case cases[] = {
        { "hello there", "typed <private> (11 characters)" },
        { "", "typed <private> (0 characters)" },
        { "sneaky \x03 end \x02 again", "typed <private> (20 characters)" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.words);
        testing_support::LogRecorder recorder;
        auto message = "typed " + platform::privateText(testCase.words) + " (" + std::to_string(testCase.words.size())
            + " characters)";
        platform::writeLog(LogLevel::info, "test", "Log", message);
        ASSERT_EQ(recorder.records().size(), 1u);
        EXPECT_EQ(recorder.records()[0].message, testCase.journal);
        EXPECT_EQ(platform::journalForm(message), testCase.journal);
        EXPECT_EQ(recorder.records()[0].revealed.find('\x02'), std::string::npos);
        EXPECT_EQ(recorder.records()[0].revealed.find('\x03'), std::string::npos);
    }
    EXPECT_EQ(platform::revealedForm("a " + platform::privateText("secret words") + " b"), "a secret words b");
}

} // namespace
