// The shape every named error shares: errors are thrown, stored and handed
// across threads by value, and many callers catch them as the standard error.
#include <gtest/gtest.h>

#include "Platform/Base/KindedError.h"

namespace {

enum class LampErrorKind { burntOut, noSocket };

class LampError : public platform::KindedError<LampErrorKind> {
public:
    using KindedError::KindedError;
};

TEST(KindedError, KindTextAndSentenceSurviveACopyAndACatchAsTheStandardError)
{
    const LampError original(LampError::Kind::burntOut, "The lamp burnt out: hall", "hall");
    try {
        throw LampError(original);
    } catch (const std::runtime_error& caught) {
        EXPECT_STREQ(caught.what(), "The lamp burnt out: hall");
        const auto* named = dynamic_cast<const LampError*>(&caught);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->kind(), LampErrorKind::burntOut);
        EXPECT_EQ(named->message(), "hall");
    }
    const LampError withoutText(LampErrorKind::noSocket, "There is no socket.");
    EXPECT_EQ(withoutText.kind(), LampErrorKind::noSocket);
    EXPECT_EQ(withoutText.message(), "");
}

} // namespace
