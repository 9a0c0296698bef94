#include <gtest/gtest.h>

#include "Platform/Base/Log.h"
#include "Support/LogRecorder.h"

namespace {

using platform::LogLevel;

TEST(Log, DebugLinesOnlyWhenSomebodyAsks)
{
    {
        testing_support::LogRecorder infoAndUp(LogLevel::info);
        if (!platform::isLogLevelEnabled(LogLevel::debug)) {
            platform::writeLog(LogLevel::debug, "test", "Log", "hidden");
            EXPECT_FALSE(infoAndUp.contains("hidden"));
        }
        platform::writeLog(LogLevel::info, "test", "Log", "shown");
        EXPECT_TRUE(infoAndUp.contains(LogLevel::info, "shown"));
    }
    testing_support::LogRecorder everything;
    EXPECT_TRUE(platform::isLogLevelEnabled(LogLevel::debug));
    platform::writeLog(LogLevel::debug, "test", "Log", "100% literal %s");
    ASSERT_EQ(everything.records().size(), 1u);
    EXPECT_EQ(everything.records()[0].message, "100% literal %s");
    EXPECT_EQ(everything.records()[0].subsystem, "test");
    EXPECT_EQ(everything.records()[0].category, "Log");
}

} // namespace
