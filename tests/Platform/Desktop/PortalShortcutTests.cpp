// The global shortcut through the real desktop portal daemon, in front of a
// desktop that the test scripts: the keys the desktop names, presses, a refused
// binding, a grant taken back and a portal that restarts.
#include "Platform/Desktop/CommandShortcut.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/PortalGlobalShortcut.h"
#include "Support/DesktopSession.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ScriptedPortal.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>

namespace {

using namespace testing_support;
using platform::KeyCombination;
using platform::Modifier;

// Both combinations share the key name "space" and differ in modifiers alone, so a test that has
// to tell them apart must look at the description too.
const std::array<KeyCombination, 2> candidates { { { "space", platform::modifiers({ Modifier::alt }) },
    { "space", platform::modifiers({ Modifier::control, Modifier::alt }) } } };

class PortalShortcut : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. That matters beyond the missing desktop:
    // two tests signal portalDaemonPid(), and kill with a pid of 0 would signal the test's whole
    // process group.
    void SetUp() override
    {
        if (portalDaemonPid() == 0)
            GTEST_SKIP() << "needs the test desktop with the portal daemon (test-desktop --portal daemon)";
    }

    // The handler captures the fixture and adds to its presses, so the shortcut must not outlive
    // the test. The result is empty when the desktop refuses.
    std::optional<KeyCombination> bind(platform::PortalGlobalShortcut& shortcut)
    {
        return shortcut.bind(candidates, [this] { ++presses; });
    }

    // Presses the shortcut until a binding made after every other hears it: the
    // desktop presses its bindings in the order they were made, so the press has
    // then reached each one it was to reach.
    void pressUntilALaterBindingHearsIt()
    {
        platform::PortalGlobalShortcut later;
        int heard = 0;
        // A failed ASSERT here leaves this helper alone, not the calling test, which goes on to
        // its own checks.
        ASSERT_TRUE(later.bind(candidates, [&] { ++heard; }));
        desktop.press(platform::PortalGlobalShortcut::shortcutId);
        ASSERT_TRUE(spinUntil([&] { return heard == 1; }));
    }

    // One scripted desktop serves a whole test, so a trigger or response set in one round of a
    // loop holds in the next until it is set again.
    ScriptedPortal desktop;
    int presses = 0;
};

struct TriggerCase {
    const char* trigger;
    const char* shown;
    const char* key; // empty: the desktop chose keys that are none of ours
};

TEST_F(PortalShortcut, NamesTheKeysTheDesktopBoundAndPressesOncePerActivation)
{
    // The third trigger matches neither candidate: its text is still shown as the description, but
    // the key comes back empty.
    for (const TriggerCase& testCase : { TriggerCase { "Alt+Space", "Alt+Space", "space" },
             TriggerCase { "CTRL+ALT+SPACE", "CTRL+ALT+SPACE", "space" },
             TriggerCase { "Press Super+D", "Press Super+D", "" } }) {
        SCOPED_TRACE(testCase.trigger);
        desktop.setTrigger(testCase.trigger);
        platform::PortalGlobalShortcut shortcut;
        // The count belongs to the fixture and would otherwise carry over the two presses of the
        // round before.
        presses = 0;
        const auto bound = bind(shortcut);
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->description(), testCase.shown);
        EXPECT_EQ(bound->key, testCase.key);
        EXPECT_EQ(shortcut.firstAvailable(candidates), bound) << "asking again keeps the binding";
        desktop.press(platform::PortalGlobalShortcut::shortcutId);
        EXPECT_TRUE(spinUntil([&] { return presses == 1; }));
        desktop.press(platform::PortalGlobalShortcut::shortcutId);
        EXPECT_TRUE(spinUntil([&] { return presses == 2; }));
    }
    EXPECT_TRUE(desktop.saw("BindShortcuts toggleDictation"));
}

// The command still starts a dictation in the running copy: the interface names it.
TEST_F(PortalShortcut, ARefusedBindingBindsNothingAndNamesTheCommandInstead)
{
    // Binding takes two portal calls, the session and then the shortcut itself; each is refused in
    // turn while the other is granted.
    for (const char* refused : { "GlobalShortcuts.CreateSession", "BindShortcuts" }) {
        SCOPED_TRACE(refused);
        desktop.setResponse(refused, ScriptedPortal::cancelled);
        platform::PortalGlobalShortcut shortcut;
        EXPECT_FALSE(bind(shortcut));
        EXPECT_FALSE(shortcut.boundCombination());
        const auto named = shortcut.firstAvailable(candidates);
        ASSERT_TRUE(named);
        EXPECT_NE(named->description().find("tessivar --toggle"), std::string::npos) << named->description();
        // The grant must come back before the helper runs, because its later binding needs both
        // calls to succeed. It also leaves the next round with one refusal, not two.
        desktop.setResponse(refused, ScriptedPortal::granted);
        pressUntilALaterBindingHearsIt();
        EXPECT_EQ(presses, 0);
    }
}

TEST_F(PortalShortcut, PressesNothingOnceTheDesktopTakesTheGrantBack)
{
    platform::PortalGlobalShortcut shortcut;
    ASSERT_TRUE(bind(shortcut));
    desktop.revoke();
    // The later binding proves that a press was sent out and delivered. Checking for zero presses
    // without it could pass merely because the press had not arrived yet.
    pressUntilALaterBindingHearsIt();
    EXPECT_EQ(presses, 0);
}

// The same shortcut object lives through the kill and the restart, and bind is not called a second
// time: it has to bind itself again and keep the handler it was first given.
TEST_F(PortalShortcut, IsBoundAgainWhenThePortalRestarts)
{
    platform::PortalGlobalShortcut shortcut;
    ASSERT_TRUE(bind(shortcut));
    ::kill(portalDaemonPid(), SIGTERM);
    // The loss must be seen first, or the later wait for a combination could be met by the binding
    // from before the restart.
    EXPECT_TRUE(spinUntil([&] { return !shortcut.boundCombination(); }));
    StartedPrograms programs;
    programs.start("/usr/libexec/xdg-desktop-portal", {});
    ASSERT_TRUE(spinUntil([&] { return shortcut.boundCombination().has_value(); }));
    EXPECT_EQ(shortcut.boundCombination()->description(), "Alt+Space");
    desktop.press(platform::PortalGlobalShortcut::shortcutId);
    EXPECT_TRUE(spinUntil([&] { return presses == 1; }));
}

struct SessionCase {
    const char* sessionType;
    bool portalRuns;
    const char* expected;
};

TEST_F(PortalShortcut, IsChosenForAWaylandSessionAndTheCommandWhereThePortalHasNone)
{
    StartedPrograms programs;
    // The case without the portal has to stay last: its round stops the daemon and nothing in the
    // loop starts it again.
    for (const SessionCase& testCase : { SessionCase { "wayland", true, "portal" }, SessionCase { "x11", true, "x11" },
             SessionCase { "wayland", false, "command" } }) {
        SCOPED_TRACE(std::string(testCase.sessionType) + (testCase.portalRuns ? " with the portal" : ""));
        if (!testCase.portalRuns) {
            ::kill(portalDaemonPid(), SIGTERM);
            // The kill returns before the daemon is gone, so the choice below waits until the
            // portal is no longer offered.
            spinUntil([] { return !platform::PortalGlobalShortcut::isOffered(); });
        }
        ScopedEnvironment environment;
        environment.set("XDG_SESSION_TYPE", testCase.sessionType);
        const auto shortcut = platform::makeDesktopShortcut();
        // "x11" is what remains when neither cast succeeds, so a null shortcut or another type
        // would also read as "x11".
        const std::string chosen = std::dynamic_pointer_cast<platform::PortalGlobalShortcut>(shortcut) ? "portal"
            : std::dynamic_pointer_cast<platform::CommandShortcut>(shortcut)                           ? "command"
                                                                                                       : "x11";
        EXPECT_EQ(chosen, testCase.expected);
    }
    platform::CommandShortcut command;
    // The command shortcut gets an empty handler: the test is about the description it returns,
    // which must name the command to run.
    const auto bound = command.bind(candidates, [] {});
    ASSERT_TRUE(bound);
    EXPECT_NE(bound->description().find("tessivar --toggle"), std::string::npos) << bound->description();
}

} // namespace
