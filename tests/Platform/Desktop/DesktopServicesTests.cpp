// The desktop services on the test desktop: the front application through the
// window manager, notifications shown by a real notification daemon, the
// feedback sounds played through the sound server, and the keyboard map that
// synthetic key presses borrow from.
#include "Platform/Desktop/DBusNotifications.h"
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/PulseSounds.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Platform/Desktop/XcbConnection.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationManager.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

class DesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    }
};

using WorkspaceOnTheDesktop = DesktopTest;

TEST_F(WorkspaceOnTheDesktop, NamesTheFrontApplicationByItsDesktopEntryAndFollowsActivations)
{
    StartedPrograms programs;
    QProcess& terminal = programs.start("xterm", {});
    focusWindow(waitForWindow("XTerm"));

    auto workspace = std::make_shared<platform::EwmhWorkspace>();
    workspace->desktopEntries().waitUntilRead();
    const auto front = workspace->frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleIdentifier, "debian-xterm");
    EXPECT_EQ(front->localizedName, "XTerm");
    EXPECT_EQ(front->processIdentifier, terminal.processId());

    tessivar::AppDetectionService detection(workspace, "com.tessivar.Tessivar", 1);
    EXPECT_EQ(detection.currentApp.get()->bundleId, "debian-xterm");
    programs.start("mousepad", {});
    focusWindow(waitForWindow("Mousepad"));
    if (windowManager() != "none") {
        // Only a window manager announces activations; without one the next read sees the focus.
        EXPECT_TRUE(spinUntil(
            [&] { return detection.currentApp.get() && detection.currentApp.get()->bundleId == "org.xfce.mousepad"; }));
        EXPECT_EQ(detection.currentApp.get()->name, "Mousepad");
    }
    detection.detectFrontmostApp();
    EXPECT_EQ(detection.currentApp.get()->bundleId, "org.xfce.mousepad");
    EXPECT_TRUE(tessivar::AppDetectionService::getIconData(*detection.currentApp.get()))
        << "the icon of the entry or of the window";

    std::vector<std::string> running;
    for (const auto& application : workspace->runningApplications())
        running.push_back(application.bundleIdentifier);
    EXPECT_NE(std::find(running.begin(), running.end(), "debian-xterm"), running.end());
    EXPECT_NE(std::find(running.begin(), running.end(), "org.xfce.mousepad"), running.end());
}

using NotificationsOnTheDesktop = DesktopTest;

int shownNotifications()
{
    const auto displayed = run("dunstctl", { "count", "displayed" });
    const auto waiting = run("dunstctl", { "count", "waiting" });
    return std::stoi(displayed.output) + std::stoi(waiting.output);
}

TEST_F(NotificationsOnTheDesktop, ArriveAndReplaceTheirPredecessor)
{
    LogRecorder log;
    tessivar::NotificationManager manager(std::make_unique<platform::DBusNotifications>());
    EXPECT_TRUE(QCoro::waitFor(manager.requestPermissions()));

    manager.sendNotification(
        "Transcription stopped", "Transcription automatically stopped after silence detected", "silence-timeout");
    EXPECT_TRUE(spinUntil([] { return shownNotifications() == 1; }));
    manager.sendNotification("Transcription stopped", "Again", "silence-timeout");
    EXPECT_TRUE(spinUntil([&] { return log.count("Notification sent") == 2; }));
    spinFor(200ms);
    EXPECT_EQ(shownNotifications(), 1) << "the same identifier replaces the notification";
    manager.sendNotification("Model ready", "The recognition model is ready", "model-ready");
    EXPECT_TRUE(spinUntil([] { return shownNotifications() == 2; }));
}

using SoundsOnTheDesktop = DesktopTest;

TEST_F(SoundsOnTheDesktop, PlayTheThemeSoundsToTheEnd)
{
    LogRecorder log;
    platform::PulseSounds sounds;
    std::atomic<int> finished = 0;
    for (const char* name : { "Purr", "Pop", "Glass", "Basso", "beep" })
        EXPECT_TRUE(sounds.play(name, [&] { ++finished; })) << name;
    EXPECT_FALSE(sounds.play("Submarine", [&] { ++finished; }));
    EXPECT_TRUE(spinUntil([&] { return finished == 5; }, 60s));
    EXPECT_FALSE(log.contains("failed")) << "every sound decoded and played";
    EXPECT_FALSE(log.contains("No sound server"));
}

class KeysOnTheDesktop : public DesktopTest {
protected:
    void TearDown() override { run("setxkbmap", { "us" }); }

    // Leaves no key of the map with the keysym.
    void removeFromTheMap(xcb_keysym_t keysym)
    {
        for (int key = 0; key < 8; ++key) {
            const auto map = connection.keyboardMap();
            const auto keycode = map.keycodeOf(keysym);
            if (!keycode)
                return;
            const std::vector<xcb_keysym_t> none(map.keysymsPerKeycode, XKB_KEY_NoSymbol);
            xcb_change_keyboard_mapping(
                connection.get(), 1, *keycode, static_cast<uint8_t>(map.keysymsPerKeycode), none.data());
            std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
        }
    }

    platform::XcbConnection connection;
};

// The layout lacks the chord's key, so a spare keycode is lent to it; the map
// lacks the chord's modifier as well, so the chord cannot be pressed.
TEST_F(KeysOnTheDesktop, GiveTheLentKeyBackWhenTheChordCannotBePressed)
{
    removeFromTheMap(XKB_KEY_Super_L);
    ASSERT_FALSE(connection.keyboardMap().keycodeOf(XKB_KEY_Super_L));
    platform::XTestKeyInjector keys;
    const auto pressed = keys.press({ "Cyrillic_ve", platform::modifiers({ platform::Modifier::super }) });
    ASSERT_FALSE(pressed);
    EXPECT_EQ(pressed.error()->kind(), platform::DesktopError::Kind::keysNotSent);
    EXPECT_NE(pressed.reason().find("no key for a modifier"), std::string::npos) << pressed.reason();
    EXPECT_FALSE(connection.keyboardMap().keycodeOf(XKB_KEY_Cyrillic_ve)) << "the user's map keeps our key";
}

} // namespace
