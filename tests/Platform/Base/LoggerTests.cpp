#include <gtest/gtest.h>

#include "Platform/Base/Logger.h"
#include "Support/LogRecorder.h"

namespace {

using platform::Logger;
using platform::LogLevel;

// The tag leads every line, in both forms, and private words inside the
// message stay private; subsystem, category and level reach the sink as given.
TEST(Logger, WritesItsTagSubsystemAndCategoryOnEveryLine)
{
    struct Case {
        std::string tag;
        LogLevel level;
        std::string journal;
        std::string revealed;
    };
    const Case cases[] = {
        { "", LogLevel::debug, "typed <private>", "typed Zanzibar" },
        { "[TextPaster] ", LogLevel::error, "[TextPaster] typed <private>", "[TextPaster] typed Zanzibar" },
        { "[OAuth] ", LogLevel::fault, "[OAuth] typed <private>", "[OAuth] typed Zanzibar" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.tag);
        testing_support::LogRecorder recorder;
        const Logger logger("test.subsystem", "Paster", testCase.tag);
        logger.write(testCase.level, "typed " + platform::privateText("Zanzibar"));
        const auto records = recorder.records();
        ASSERT_EQ(records.size(), 1u);
        const auto& record = records[0];
        EXPECT_EQ(record.level, testCase.level);
        EXPECT_EQ(record.subsystem, "test.subsystem");
        EXPECT_EQ(record.category, "Paster");
        EXPECT_EQ(record.message, testCase.journal);
        EXPECT_EQ(record.revealed, testCase.revealed);
    }
}

// The core's echo on standard output may end in the journal too: it hides the
// user's words as the journal does, and prints debug lines the sink drops.
TEST(Logger, EchoesTheJournalFormOnStandardOutput)
{
    const Logger logger("test.subsystem", "Echo", "[Echo] ", Logger::Echo::standardOutput);
    testing::internal::CaptureStdout();
    logger.info("typed " + platform::privateText("Zanzibar"));
    logger.debug("a debug line");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "[Echo] typed <private>\n[Echo] a debug line\n");

    testing::internal::CaptureStdout();
    Logger("test.subsystem", "Quiet").info("not echoed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
