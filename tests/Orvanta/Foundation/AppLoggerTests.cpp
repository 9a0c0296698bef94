/*
 * Checks that AppLogger passes each level on to the platform log and that raw numbers turn into
 * levels only within range. A LogRecorder captures what is written while it exists, and the
 * assertions read its records back.
 */
#include <gtest/gtest.h>

#include "Orvanta/Foundation/AppLogger.h"
#include "Support/LogRecorder.h"

namespace {

using orvanta::AppLogger;
using platform::LogLevel;

// Every level of the speech package reaches the sink under its own subsystem
// and category, warnings as errors, with the message as the caller built it.
TEST(AppLogger, WritesEachLevelUnderItsSubsystemAndCategory)
{
    struct Case {
        // A pointer to member lets one loop body drive all six methods.
        void (AppLogger::*write)(std::string_view) const;
        LogLevel sinkLevel;
    };
    const Case cases[] = {
        { &AppLogger::debug, LogLevel::debug },
        { &AppLogger::info, LogLevel::info },
        { &AppLogger::notice, LogLevel::notice },
        { &AppLogger::warning, LogLevel::error },
        { &AppLogger::error, LogLevel::error },
        { &AppLogger::fault, LogLevel::fault },
    };
    const AppLogger logger("com.orvanta.test", "Levels");
    for (const auto& testCase : cases) {
        // A fresh recorder for each case keeps the count at one; a shared one would still hold the
        // earlier records.
        testing_support::LogRecorder recorder;
        (logger.*testCase.write)("said " + platform::privateText("Zanzibar"));
        const auto records = recorder.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, testCase.sinkLevel);
        EXPECT_EQ(records[0].subsystem, "com.orvanta.test");
        EXPECT_EQ(records[0].category, "Levels");
        EXPECT_EQ(records[0].message, "said <private>");
    }
    // With a single argument the text is the category, and the subsystem falls back to the
    // default.
    EXPECT_EQ(AppLogger("Component").subsystem(), "com.quenlith");
}

TEST(AppLogger, LevelsFromRawValuesOnlyInRange)
{
    // 0 and 5 are the ends of the range; -1 and 6 lie just outside and give an empty optional.
    EXPECT_EQ(AppLogger::levelFromRawValue(0), AppLogger::Level::debug);
    EXPECT_EQ(AppLogger::levelFromRawValue(5), AppLogger::Level::fault);
    EXPECT_FALSE(AppLogger::levelFromRawValue(-1).has_value());
    EXPECT_FALSE(AppLogger::levelFromRawValue(6).has_value());
}

} // namespace
