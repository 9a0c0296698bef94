// The global shortcut through KDE's own desktop side of the portal, on KWin's
// virtual back end. KDE files a program's shortcuts under the name the portal
// gives it, and the portal names no program that the desktop did not start:
// such a program is bound no keys, and the interface names the command instead.
#include "Platform/Desktop/PortalGlobalShortcut.h"
#include "Support/DesktopSession.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace testing_support;
using platform::KeyCombination;
using platform::Modifier;

TEST(KdePortalShortcut, BindsNoKeysForAProgramTheDesktopDidNotStartAndNamesTheCommand)
{
    if (!onTestDesktop() || !platform::PortalGlobalShortcut::isOffered())
        GTEST_SKIP() << "needs the test desktop with KDE's portal (test-desktop --compositor kwin --portal kde)";
    const std::array<KeyCombination, 1> candidates { { { "space", platform::modifiers({ Modifier::alt }) } } };
    platform::PortalGlobalShortcut shortcut;
    int presses = 0;
    EXPECT_FALSE(shortcut.bind(candidates, [&] { ++presses; }));
    EXPECT_FALSE(shortcut.boundCombination());
    const auto named = shortcut.firstAvailable(candidates);
    ASSERT_TRUE(named);
    EXPECT_NE(named->description().find("tessivar --toggle"), std::string::npos) << named->description();
    EXPECT_EQ(presses, 0);
}

} // namespace
