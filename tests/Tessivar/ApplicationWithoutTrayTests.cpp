// The tessivar program on a desktop without any tray: the popover is an
// ordinary window, shown at launch and again on every later start.
#include "Support/DesktopSession.h"
#include "Support/LoopbackHubServer.h"
#include "Support/RunningApplication.h"
#include "Support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
namespace fs = std::filesystem;

// A home whose user finished the onboarding, and a loopback hub with the
// stand-in networks, which a first run has fetched.
class ApplicationWithoutATray : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        fs::create_directories(hubFolder.path() / "Quenlith");
        fs::copy(fs::path(TESSIVAR_STAND_IN_NETWORKS) / "v3" / "parakeet-tdt-0.6b-v3-coreml",
            hubFolder.path() / "Quenlith" / "parakeet-tdt-0.6b-v3-coreml", fs::copy_options::recursive);
        hub = std::make_unique<LoopbackHubServer>(hubFolder.path());
        const fs::path settings = home.path() / ".config" / "Tessivar" / "settings.json";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << R"({"hasCompletedOnboarding": {"bool": true}})";
        environment = { { "REGISTRY_URL", QString::fromStdString(hub->baseUrl()) } };
        // The first run fetches the models, and shows the onboarding for want of them.
        RunningApplication first(TESSIVAR_PROGRAM, home.path(), environment);
        first.start();
        ASSERT_TRUE(first.waitFor("App initialization complete", 120s)) << first.output();
    }

    TemporaryDirectory home;
    TemporaryDirectory hubFolder;
    std::unique_ptr<LoopbackHubServer> hub;
    std::map<QString, QString> environment;
};

TEST_F(ApplicationWithoutATray, ThePopoverOpensAsAWindow)
{
    RunningApplication tessivar(TESSIVAR_PROGRAM, home.path(), environment);
    tessivar.start();
    ASSERT_TRUE(tessivar.waitFor("Popover shown", 120s)) << tessivar.output();
    EXPECT_TRUE(tessivar.said("No tray on this desktop: the popover opens as a window"));
    const std::string window = waitForWindow("tessivar");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(run("xdotool", { "getwindowname", QString::fromStdString(window) }).output, "Tessivar\n");

    focusWindow(window);
    run("xdotool", { "key", "alt+F4" });
    ASSERT_TRUE(spinUntil([&] { return waitForWindow("tessivar").empty(); }, 10s)) << "closed by the user";
    RunningApplication second(TESSIVAR_PROGRAM, home.path());
    second.start();
    ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 10s));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(tessivar.waitFor("Popover shown", 10s, 2));
    const std::string again = waitForWindow("tessivar");
    ASSERT_FALSE(again.empty());

    // Its Quit, at the popover's bottom right, ends the program cleanly.
    run("xdotool", { "mousemove", "--window", QString::fromStdString(again), "311", "364", "click", "1" });
    ASSERT_TRUE(spinUntil([&] { return !tessivar.isRunning(); }, 10s)) << tessivar.output();
    EXPECT_EQ(tessivar.exitCode(), 0);
    EXPECT_TRUE(tessivar.said("applicationWillTerminate - cleaning up"));
}

// The popover's Settings, at its bottom left, opens the settings window on
// General; closing it leaves the program running.
TEST_F(ApplicationWithoutATray, ThePopoversSettingsOpenTheSettingsWindow)
{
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
            window = found.output.substr(0, found.output.find('\n'));
            return found.exitCode == 0 && !window.empty();
        },
        10s);
    ASSERT_FALSE(window.empty());
    const std::string geometry = run("xdotool", { "getwindowgeometry", QString::fromStdString(window) }).output;
    EXPECT_NE(geometry.find("Geometry: 820x580"), std::string::npos) << geometry;

    focusWindow(window);
    run("xdotool", { "key", "alt+F4" });
    spinFor(500ms);
    EXPECT_TRUE(tessivar.isRunning()) << "closing the last window does not quit";
}

} // namespace
