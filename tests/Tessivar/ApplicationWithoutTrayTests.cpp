// The tessivar program on a desktop without any tray: the popover is an
// ordinary window, shown at launch and again on every later start.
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

TEST(ApplicationWithoutATray, ThePopoverOpensAsAWindow)
{
    if (!onTestDesktop())
        GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    TemporaryDirectory home;
    TemporaryDirectory hubFolder;
    fs::create_directories(hubFolder.path() / "Quenlith");
    fs::copy(fs::path(TESSIVAR_STAND_IN_NETWORKS) / "v3" / "parakeet-tdt-0.6b-v3-coreml",
        hubFolder.path() / "Quenlith" / "parakeet-tdt-0.6b-v3-coreml", fs::copy_options::recursive);
    LoopbackHubServer hub(hubFolder.path());
    const fs::path settings = home.path() / ".config" / "Tessivar" / "settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"hasCompletedOnboarding": {"bool": true}})";

    const std::map<QString, QString> environment { { "REGISTRY_URL", QString::fromStdString(hub.baseUrl()) } };
    {
        // The first run fetches the models, and shows the onboarding for want of them.
        RunningApplication first(TESSIVAR_PROGRAM, home.path(), environment);
        first.start();
        ASSERT_TRUE(first.waitFor("App initialization complete", 120s)) << first.output();
    }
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

} // namespace
