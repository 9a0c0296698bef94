#include <gtest/gtest.h>

#include "TessivarCore/State/TessivarError.h"
#include "TessivarCore/State/Uuid.h"

namespace {

using tessivar::TessivarError;
using tessivar::Uuid;

TEST(TessivarError, Messages)
{
    using Kind = TessivarError::Kind;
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
    EXPECT_EQ(Uuid::fromString(parsed->toString()), parsed);
    for (const char* refused : { "", "3f2a9c1b00004abc8def0123456789ab", "3f2a9c1b-0000-4abc-8def-0123456789ag",
             "{3f2a9c1b-0000-4abc-8def-0123456789a}", "3f2a9c1b-0000-4abc-8def-0123456789ab\r" })
        EXPECT_FALSE(Uuid::fromString(refused)) << refused;

    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.toString()[14], '4');
}

} // namespace
