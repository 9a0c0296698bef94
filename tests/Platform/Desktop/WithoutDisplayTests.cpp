// A session without any display: the X11 services name what is missing in a clear
// message, and nothing crashes.
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Support/DesktopSession.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace testing_support;
using platform::DesktopError;

// Turns a thrown DesktopError into a value the test can inspect. Empty means nothing was thrown;
// an exception of another type passes through and fails the test.
template <typename Action> std::optional<DesktopError> errorOf(Action action)
{
    try {
        action();
    } catch (const DesktopError& error) {
        return error;
    }
    return std::nullopt;
}

class WithoutDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop() || std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop run --without display";
    }
};

TEST_F(WithoutDisplay, TheX11ServicesSayThereIsNoDisplay)
{
    // Constructing each service is enough to raise the error; no method is called on it.
    const std::optional<DesktopError> errors[] = {
        errorOf([] { platform::X11GlobalShortcut shortcut; }),
        errorOf([] { platform::XTestKeyInjector keys; }),
        errorOf([] { platform::EwmhWorkspace workspace; }),
    };
    for (const auto& error : errors) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), DesktopError::Kind::noDisplay);
        EXPECT_STREQ(error->what(), "No X display: DISPLAY is not set");
    }
    // The trust check is the exception among these: it reports a missing display as not trusted
    // and does not throw.
    EXPECT_FALSE(platform::X11AccessibilityTrust().isProcessTrusted());
}

} // namespace
