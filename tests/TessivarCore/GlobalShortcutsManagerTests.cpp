/*
 * Drives the shortcut manager with fake desktop services and a clock moved by hand, and checks
 * whether a press starts a recording, stops it, is refused or is ignored. The fixture wires a fake
 * shortcut, sounds, permissions and engine to one manager. A test calls initialize first, because
 * that is where the shortcut gets bound, then fires presses through pressAfter. The outcome is
 * read from the engine's counters, the sounds played and the recorded log.
 */
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Neither method suspends, so the counters and isRecording have already changed when press()
// returns and the tests can check them without running an event loop.
class FakeEngine final : public tessivar::DictationEngine {
public:
    bool startFails = false;
    int starts = 0;
    int stops = 0;

    QCoro::Task<void> startRecording() override
    {
        ++starts;
        // A throw inside a coroutine is stored in its task and reaches whoever awaits it. The
        // attempt is already counted, but isRecording keeps its value, so a failed start leaves no
        // recording behind.
        if (startFails)
            throw std::runtime_error("Please download the speech recognition model first");
        isRecording = true;
        co_return;
    }
    QCoro::Task<void> stopRecording() override
    {
        ++stops;
        isRecording = false;
        co_return;
    }
};

class GlobalShortcutsManagerTest : public testing::Test {
protected:
    // Authorized by default so that presses get as far as the engine; the refusal test overrides
    // it.
    GlobalShortcutsManagerTest() { permissions->microphoneStatus = tessivar::PermissionStatus::authorized; }

    // Delays add up over calls: 0 ms, 200 ms and 150 ms put the presses at 0, 200 and 350 ms.
    void pressAfter(std::chrono::milliseconds delay)
    {
        clock.advance(delay);
        shortcut->press();
    }

    testing_support::LogRecorder log;
    testing_support::ManualClock clock;
    std::shared_ptr<testing_support::FakeGlobalShortcut> shortcut
        = std::make_shared<testing_support::FakeGlobalShortcut>();
    // The sound manager's unique_ptr below takes ownership. This pointer only looks at what was
    // played, and it must be declared first because that initializer reads it.
    testing_support::FakeSounds* sounds = new testing_support::FakeSounds;
    tessivar::SoundManager soundManager { std::unique_ptr<platform::Sounds>(sounds) };
    testing_support::FakeAccessibilityTrust trust;
    testing_support::FakeSettingsLinks settings;
    std::shared_ptr<tessivar::PermissionManager> permissions = std::make_shared<tessivar::PermissionManager>(
        std::make_shared<testing_support::FakeMicrophonePermission>(), trust, settings, clock);
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    // Declared last, so it is built after the objects passed to it and destroyed before them.
    tessivar::GlobalShortcutsManager manager { shortcut, soundManager, clock };
};

TEST_F(GlobalShortcutsManagerTest, PressesToggleTheRecording)
{
    manager.initialize(engine, permissions);
    EXPECT_EQ(shortcut->bound->description(), "Alt+Space");
    pressAfter(0ms);
    EXPECT_TRUE(engine->isRecording.get());
    pressAfter(1s);
    EXPECT_FALSE(engine->isRecording.get());
    EXPECT_EQ(engine->starts, 1);
    EXPECT_EQ(engine->stops, 1);
}

// The window runs from the last accepted press, not from the last press. If the ignored one at 200
// ms restarted it, the press at 350 ms would come only 150 ms later and be dropped too.
TEST_F(GlobalShortcutsManagerTest, PressesWithin300MillisecondsOfTheLastAcceptedOneAreIgnored)
{
    manager.initialize(engine, permissions);
    pressAfter(0ms); // accepted: starts
    pressAfter(200ms); // ignored
    pressAfter(150ms); // 350 ms after the accepted one: stops
    pressAfter(300ms); // exactly 300 ms: accepted, starts again
    EXPECT_EQ(engine->starts, 2);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_EQ(log.count("Debounced rapid keypress (within 300ms)"), 1u);
}

TEST_F(GlobalShortcutsManagerTest, RefusesWithTheAlertSoundWithoutTheMicrophone)
{
    for (auto status : { tessivar::PermissionStatus::notDetermined, tessivar::PermissionStatus::denied,
             tessivar::PermissionStatus::restricted }) {
        manager.initialize(engine, permissions);
        // Set after initialize, so the refusal depends on the status in force at the press.
        permissions->microphoneStatus = status;
        pressAfter(1s);
        manager.deinitialize();
    }
    EXPECT_EQ(engine->starts, 0);
    EXPECT_EQ(sounds->played, (std::vector<std::string> { "beep", "beep", "beep" }));
    EXPECT_EQ(log.count("Critical permissions not granted"), 3u);
}

TEST_F(GlobalShortcutsManagerTest, AFailedStartLeavesTheShortcutWorking)
{
    manager.initialize(engine, permissions);
    engine->startFails = true;
    pressAfter(0ms);
    EXPECT_TRUE(log.contains("[GlobalShortcutsManager] Failed to start recording: Please download"));
    engine->startFails = false;
    // Since the failed start left isRecording false, this press is taken as a new start and not as
    // a stop.
    pressAfter(1s);
    EXPECT_TRUE(engine->isRecording.get());
}

TEST_F(GlobalShortcutsManagerTest, FallsBackWhenTheWindowManagerHoldsAltSpace)
{
    // Must come before initialize, which tries the combinations.
    shortcut->refused.push_back({ "space", platform::modifiers({ platform::Modifier::alt }) });
    manager.initialize(engine, permissions);
    EXPECT_EQ(manager.boundCombination()->description(), "Ctrl+Alt+Space");
    EXPECT_TRUE(log.contains("Shortcut verified successfully: Ctrl+Alt+Space"));
}

TEST_F(GlobalShortcutsManagerTest, InitializesOnceUntilDeinitialized)
{
    manager.initialize(engine, permissions);
    auto otherEngine = std::make_shared<FakeEngine>();
    manager.initialize(otherEngine, permissions);
    EXPECT_TRUE(log.contains("Already initialized, skipping"));
    pressAfter(0ms);
    EXPECT_EQ(engine->starts, 1) << "the first objects stay";

    manager.deinitialize();
    EXPECT_FALSE(shortcut->bound);
    manager.initialize(otherEngine, permissions);
    pressAfter(1s);
    EXPECT_EQ(otherEngine->starts, 1);
}

// Does without the fixture because the manager gets a null shortcut here. It still counts as
// initialized, and the failure shows only in the log.
TEST(GlobalShortcutsManagerWithoutDisplay, ReportsTheMissingBindingAndKeepsRunning)
{
    testing_support::LogRecorder log;
    testing_support::ManualClock clock;
    tessivar::SoundManager sounds { std::make_unique<testing_support::FakeSounds>() };
    tessivar::GlobalShortcutsManager manager { nullptr, sounds, clock };
    testing_support::FakeAccessibilityTrust trust;
    testing_support::FakeSettingsLinks settings;
    manager.initialize(std::make_shared<FakeEngine>(),
        std::make_shared<tessivar::PermissionManager>(
            std::make_shared<testing_support::FakeMicrophonePermission>(), trust, settings, clock));
    EXPECT_TRUE(manager.isInitialized());
    EXPECT_TRUE(log.contains("[GlobalShortcutsManager] Shortcut verification failed"));
}

} // namespace
