// The tessivar program on a desktop without any tray: the popover is an
// ordinary window, shown at launch and again on every later start, and a
// dictation made with its buttons goes to the window the user clicks into.
#include "Support/DesktopSession.h"
#include "Support/LoopbackHubServer.h"
#include "Support/RunningApplication.h"
#include "Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

// The record button and Quit, inside the 340 x 400 popover.
constexpr auto recordX = "170", recordY = "320", quitX = "311", quitY = "364";

// The coordinates count from the window's own top left corner, so they hold wherever the window
// was placed. The click's result is not checked here; callers look for its effect in the program's
// output or state.
void clickIn(const std::string& window, const char* x, const char* y)
{
    run("xdotool", { "mousemove", "--window", QString::fromStdString(window), x, y, "click", "1" });
    spinFor(700ms);
}

class ApplicationWithoutATray : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, but the members below, the hub
        // among them, are already constructed by then.
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        fs::create_directories(hubFolder.path() / "Quenlith");
        fs::copy(fs::path(TESSIVAR_STAND_IN_NETWORKS) / "v3" / "parakeet-tdt-0.6b-v3-coreml",
            hubFolder.path() / "Quenlith" / "parakeet-tdt-0.6b-v3-coreml", fs::copy_options::recursive);
        const fs::path settings = home.path() / ".config" / "Tessivar" / "settings.json";
        // An ofstream creates no folders, so the parent must exist before the file is opened. The
        // stream is a temporary, closed at the end of its statement, so the settings are on disk
        // before any program starts.
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << R"({"hasCompletedOnboarding": {"bool": true}})";
    }

    // The first run fetches the models, and shows the onboarding for want of them.
    void fetchTheModels()
    {
        // This instance is local to the function, so its object is gone before the caller makes
        // its own on the same home folder, which by then holds the fetched models.
        RunningApplication first(TESSIVAR_PROGRAM, home.path(), environment);
        first.start();
        ASSERT_TRUE(first.waitFor("App initialization complete", 120s)) << first.output();
    }

    TemporaryDirectory home;
    TemporaryDirectory hubFolder;
    // Members are built in the order declared: the hub needs hubFolder's path and the environment
    // needs the hub's URL, so these three must keep their order.
    LoopbackHubServer hub { hubFolder.path() };
    const std::map<QString, QString> environment { { "REGISTRY_URL", QString::fromStdString(hub.baseURL()) } };
};

TEST_F(ApplicationWithoutATray, ThePopoverOpensAsAWindow)
{
    fetchTheModels();
    RunningApplication tessivar(TESSIVAR_PROGRAM, home.path(), environment);
    tessivar.start();
    ASSERT_TRUE(tessivar.waitFor("Popover shown", 120s)) << tessivar.output();
    EXPECT_TRUE(tessivar.said("No tray on this desktop: the popover opens as a window"));
    const std::string window = waitForWindow("tessivar");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(run("xdotool", { "getwindowname", QString::fromStdString(window) }).output, "Tessivar\n");

    focusWindow(window);
    // The keys go to whichever window has the focus, hence the focusWindow just before.
    run("xdotool", { "key", "alt+F4" });
    ASSERT_TRUE(spinUntil([&] { return waitForWindow("tessivar").empty(); }, 10s)) << "closed by the user";
    // It shares the home folder with the instance still running, and is expected to exit by itself
    // with 0 while that first instance shows its popover again.
    RunningApplication second(TESSIVAR_PROGRAM, home.path());
    second.start();
    ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 10s));
    EXPECT_EQ(second.exitCode(), 0);
    // The 2 asks for the second occurrence of the line; the launch already wrote the first.
    EXPECT_TRUE(tessivar.waitFor("Popover shown", 10s, 2));
    // Looked up anew rather than reusing the id of the window closed above.
    const std::string again = waitForWindow("tessivar");
    ASSERT_FALSE(again.empty());

    // Its Quit, at the popover's bottom right, ends the program cleanly.
    clickIn(again, quitX, quitY);
    ASSERT_TRUE(spinUntil([&] { return !tessivar.isRunning(); }, 10s)) << tessivar.output();
    EXPECT_EQ(tessivar.exitCode(), 0);
    EXPECT_TRUE(tessivar.said("applicationWillTerminate - cleaning up"));
}

TEST_F(ApplicationWithoutATray, ADictationWithThePopoversButtonsGoesToTheEditorClickedIntoAfterwards)
{
    fetchTheModels();
    // Declared before the started programs, so it is destroyed after them and the editor's folder
    // outlives that object.
    TemporaryDirectory folder;
    StartedPrograms programs;
    programs.start("mousepad", { QString::fromStdString((folder.path() / "dictated.txt").string()) });
    const std::string editor = waitForWindow("Mousepad");
    ASSERT_FALSE(editor.empty());
    RunningApplication tessivar(TESSIVAR_PROGRAM, home.path(), environment);
    tessivar.start();
    ASSERT_TRUE(tessivar.waitFor("Popover shown", 120s)) << tessivar.output();
    ASSERT_TRUE(tessivar.waitFor("Models loaded from cache", 60s)) << tessivar.output();
    const std::string popover = waitForWindow("tessivar");
    ASSERT_FALSE(popover.empty());

    const fs::path played = folder.path() / "speech-48000.wav";
    // Converts the recording to one channel at 48000 samples a second before playing it.
    run("sox",
        { TESSIVAR_STAND_IN_NETWORKS "/tones-44k-stereo.wav", "-r", "48000", "-c", "1",
            QString::fromStdString(played.string()) });
    clickIn(popover, recordX, recordY);
    ASSERT_TRUE(tessivar.waitFor("Starting recording with Orvanta", 10s)) << tessivar.output();
    QProcess player;
    player.start("paplay", { "-d", "room", QString::fromStdString(played.string()) });
    // A player that fails to start is also NotRunning, so this wait ends early then instead of
    // lasting the full minute.
    spinUntil([&] { return player.state() == QProcess::NotRunning; }, 60s);
    // Leaves time for the last of the speech to reach the recording before the same button stops
    // it.
    spinFor(1s);
    clickIn(popover, recordX, recordY);
    ASSERT_TRUE(tessivar.waitFor("[TessivarAppDelegate] Transcription complete: ", 120s)) << tessivar.output();
    // An absence can only be checked after a pause: a paste into the popover would have had this
    // second to show in the output.
    spinFor(1s);
    EXPECT_FALSE(tessivar.said("Paste simulation")) << "nothing is pressed into the popover";

    clickIn(editor, "300", "300");
    ASSERT_TRUE(tessivar.waitFor("Paste simulation: SUCCESS", 10s)) << tessivar.output();
    // The pasted text must be in the editor before it is saved.
    spinFor(1500ms);
    run("xdotool", { "key", "ctrl+s" });
    const fs::path saved = folder.path() / "dictated.txt";
    // The size is asked only once the file exists, as file_size throws for a missing one; an empty
    // file means the save is not finished.
    ASSERT_TRUE(spinUntil([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 10s));
    std::ifstream file(saved);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::ifstream expected(TESSIVAR_STAND_IN_NETWORKS "/tones-44k-stereo.txt");
    std::string spoken((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>());
    // Trimmed on both sides, so a line end added by the editor makes no difference.
    EXPECT_EQ(QString::fromStdString(text).trimmed(), QString::fromStdString(spoken).trimmed());
}

// The popover's Settings, at its bottom left, opens the settings window on
// General; closing it leaves the program running.
TEST_F(ApplicationWithoutATray, ThePopoversSettingsOpenTheSettingsWindow)
{
    fetchTheModels();
    RunningApplication tessivar(TESSIVAR_PROGRAM, home.path(), environment);
    tessivar.start();
    ASSERT_TRUE(tessivar.waitFor("Popover shown", 120s)) << tessivar.output();
    const std::string popover = waitForWindow("tessivar");
    ASSERT_FALSE(popover.empty());
    run("xdotool", { "mousemove", "--window", QString::fromStdString(popover), "45", "364", "click", "1" });
    ASSERT_TRUE(tessivar.waitFor("Settings window opened", 10s)) << tessivar.output();
    std::string window;
    spinUntil(
        [&] {
            const auto found = run("xdotool", { "search", "--onlyvisible", "--name", "Tessivar Settings" });
            // Several matches come one id to a line and the first is taken: "12\n34\n" gives "12".
            // Without a line end, find returns npos and substr keeps the whole text.
            window = found.output.substr(0, found.output.find('\n'));
            return found.exitCode == 0 && !window.empty();
        },
        10s);
    ASSERT_FALSE(window.empty());
    const std::string geometry = run("xdotool", { "getwindowgeometry", QString::fromStdString(window) }).output;
    EXPECT_NE(geometry.find("Geometry: 820x580"), std::string::npos) << geometry;

    focusWindow(window);
    run("xdotool", { "key", "alt+F4" });
    // Gives a program that wrongly quits with its window time to end before the check.
    spinFor(500ms);
    EXPECT_TRUE(tessivar.isRunning()) << "closing the last window does not quit";
}

} // namespace
