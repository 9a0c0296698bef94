// The desktop services on the test desktop: the front application through the
// window manager, notifications shown by a real notification daemon, the
// feedback sounds played through the sound server, the keyboard map that
// synthetic key presses borrow from and the keys they leave, the clipboard of
// another program, and the source the microphone records from.
#include "Platform/Desktop/DBusNotifications.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/PulseMicrophone.h"
#include "Platform/Desktop/PulseSounds.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/X11SelectionReader.h"
#include "Platform/Desktop/XTestKeyInjector.h"
#include "Platform/Desktop/XcbConnection.h"
#include "Support/DesktopSession.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"
#include "Support/SilentClipboardOwner.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationManager.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <functional>
#include <map>
#include <sstream>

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
    EXPECT_FALSE(keys.press({ "Cyrillic_ve", platform::modifiers({ platform::Modifier::super }) }));
    EXPECT_FALSE(connection.keyboardMap().keycodeOf(XKB_KEY_Cyrillic_ve)) << "the user's map keeps our key";
}

std::vector<xcb_keycode_t> heldKeys(const platform::XcbConnection& connection)
{
    platform::XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection.get(), xcb_query_keymap(connection.get()), nullptr));
    std::vector<xcb_keycode_t> held;
    for (int keycode = 0; keycode < 256; ++keycode) {
        if (keymap && (keymap->keys[keycode / 8] & (1 << (keycode % 8))))
            held.push_back(static_cast<xcb_keycode_t>(keycode));
    }
    return held;
}

// The program is killed while it presses the paste chord, again and again and
// at different points of it; once it starts again, no key is left down.
TEST_F(KeysOnTheDesktop, AStartAfterAKillInTheMiddleOfTheChordLeavesNoKeyDown)
{
    constexpr int kills = 20;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess presser;
        presser.start(TESSIVAR_PASTE_CHORD_PRESSER, {});
        // Killed at once after some chord, in the middle of the next.
        const int chords = kill % 5 + 1;
        int pressed = 0;
        ASSERT_TRUE(spinUntil([&] {
            pressed += static_cast<int>(presser.readAllStandardOutput().count('\n'));
            return pressed >= chords;
        }));
        presser.kill();
        presser.waitForFinished();
        platform::XTestKeyInjector().releaseKeysLeftHeld();
        EXPECT_TRUE(heldKeys(connection).empty());
    }
}

// Keys that a run ended before its chord was out left down: the next start lets go of them.
TEST_F(KeysOnTheDesktop, AStartLetsGoOfTheKeysAKilledRunLeftDown)
{
    for (const QString keys : { "ctrl+v", "shift+Insert", "ctrl+shift+v", "alt+ctrl" }) {
        SCOPED_TRACE(keys.toStdString());
        run("xdotool", { "keydown", keys });
        ASSERT_FALSE(heldKeys(connection).empty());
        platform::XTestKeyInjector().releaseKeysLeftHeld();
        EXPECT_TRUE(heldKeys(connection).empty());
    }
}

class ClipboardOnTheDesktop : public DesktopTest {
protected:
    std::optional<platform::PasteboardContents> readClipboard(std::optional<bool>& readerDoneWhenCalled)
    {
        platform::X11SelectionReader reader;
        auto reading = reader.read(platform::Selection::clipboard);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { readerDoneWhenCalled = reading.isReady(); }, Qt::QueuedConnection);
        return QCoro::waitFor(reading);
    }

    using Formats = std::map<std::string, std::string>;
    static Formats formatsOf(const platform::PasteboardContents& contents)
    {
        return { contents.items.begin(), contents.items.end() };
    }
};

// This application's own clipboard, read as another program reads it: every
// format, a large one in pieces, while the event loop answers.
TEST_F(ClipboardOnTheDesktop, ReadsEveryFormatOfAnOwnerThatAnswers)
{
    // More than one request carries (16 MB), so the owner hands it over in pieces.
    std::string large(20 << 20, '\0');
    for (size_t index = 0; index < large.size(); ++index)
        large[index] = static_cast<char>(index * 7 % 251);
    const Formats written {
        { "text/plain", "Grüße, мир" },
        { "text/html", "<b>Grüße</b>" },
        { "application/x-tessivar-test", large },
    };
    platform::QtPasteboard pasteboard;
    pasteboard.write(platform::Selection::clipboard, { { written.begin(), written.end() } });
    std::optional<bool> readerDone;
    const auto read = readClipboard(readerDone);
    ASSERT_TRUE(read);
    EXPECT_EQ(formatsOf(*read), written);
    EXPECT_EQ(readerDone, false);
}

TEST_F(ClipboardOnTheDesktop, GivesUpOnAnOwnerThatDoesNotAnswerWithoutHoldingTheEventLoop)
{
    SilentClipboardOwner owner;
    std::optional<bool> readerDone;
    EXPECT_EQ(readClipboard(readerDone), std::nullopt);
    EXPECT_EQ(readerDone, false) << "a queued call ran while the reader waited";
    EXPECT_TRUE(owner.ownsClipboard());

    platform::QtPasteboard pasteboard;
    EXPECT_EQ(QCoro::waitFor(pasteboard.readContents(platform::Selection::clipboard)), std::nullopt);
}

class MicrophoneSourceOnTheDesktop : public DesktopTest {
protected:
    // The name of the source the dictation's stream reads from; empty when none runs.
    static std::string recordedSource()
    {
        std::map<std::string, std::string> names;
        std::istringstream sources(run("pactl", { "list", "short", "sources" }).output);
        for (std::string line; std::getline(sources, line);) {
            std::istringstream fields(line);
            std::string index, name;
            fields >> index >> name;
            names[index] = name;
        }
        // Other streams read sources too (the test desktop's microphone reads the room).
        std::istringstream outputs(run("pactl", { "list", "source-outputs" }).output);
        std::string source;
        for (std::string line; std::getline(outputs, line);) {
            if (const size_t at = line.find("Source: "); at != std::string::npos)
                source = line.substr(at + 8);
            if (line.find("media.name = \"Dictation\"") != std::string::npos)
                return names[source];
        }
        return {};
    }

    static void unloadTheMicrophone()
    {
        std::istringstream modules(run("pactl", { "list", "short", "modules" }).output);
        for (std::string line; std::getline(modules, line);) {
            if (line.find("module-remap-source") != std::string::npos)
                run("pactl", { "unload-module", QString::fromStdString(line.substr(0, line.find('\t'))) });
        }
    }
};

// The speakers' monitor is recorded only when the user chose it; the one the
// server falls back to without a microphone is refused in words.
TEST_F(MicrophoneSourceOnTheDesktop, RecordsAMonitorOnlyWhenTheUserChoseIt)
{
    struct Case {
        const char* name;
        std::function<void(ScopedEnvironment&)> arrange;
        const char* recorded; // none: refused
    };
    const Case cases[] {
        { "the microphone", [](ScopedEnvironment&) {}, "mic" },
        { "a monitor made the default over the microphone",
            [](ScopedEnvironment&) {
                run("pactl", { "set-default-source", "room.monitor" });
            },
            "room.monitor" },
        { "the monitor the server fell back to", [](ScopedEnvironment&) { unloadTheMicrophone(); }, nullptr },
        { "a monitor named by the user",
            [](ScopedEnvironment& environment) { environment.set("PULSE_SOURCE", "speakers.monitor"); },
            "speakers.monitor" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ScopedEnvironment environment;
        testCase.arrange(environment);
        platform::PulseMicrophone microphone;
        platform::PulseMicrophonePermission permission;
        const auto prepare = [](platform::MicrophoneFormat) { return [](std::span<const float>) {}; };
        if (!testCase.recorded) {
            try {
                microphone.start(prepare, [](const std::string&) {});
                ADD_FAILURE() << "recorded " << recordedSource();
            } catch (const platform::DesktopError& error) {
                EXPECT_EQ(std::string(error.what()).rfind("No microphone: connect one", 0), 0u) << error.what();
            }
            EXPECT_NE(permission.recordPermission(), platform::RecordPermission::granted);
            continue;
        }
        microphone.start(prepare, [](const std::string&) {});
        EXPECT_EQ(recordedSource(), testCase.recorded);
        EXPECT_EQ(permission.recordPermission(), platform::RecordPermission::granted);
    }
}

} // namespace
