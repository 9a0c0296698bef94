// The popover's way back to the shell: calls reach the registered controller,
// nothing happens without one, and a controller that goes away is forgotten.
#include "TessivarCore/Shell/MenuBarHelper.h"

#include "Support/LogRecorder.h"
#include "Support/RecordingPopoverController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessivar::MenuBarHelper;

using RecordingController = testing_support::RecordingPopoverController;

void callEveryOperation()
{
    MenuBarHelper::openMenuBar();
    MenuBarHelper::closeMenuBar();
    MenuBarHelper::openSettings();
    MenuBarHelper::openOnboarding();
}

TEST(MenuBarHelper, ForwardsEachCallToTheRegisteredController)
{
    RecordingController controller;
    MenuBarHelper::setDelegate(&controller);
    testing_support::LogRecorder log;
    callEveryOperation();
    EXPECT_EQ(controller.calls,
        (std::vector<std::string> { "showPopover", "closePopover", "openSettingsWindow", "openOnboardingWindow" }));
    EXPECT_TRUE(log.contains("[MenuBarHelper] Opening menu bar via delegate"));
    // The helper keeps its delegate between tests, so it is cleared here for whichever test runs
    // next.
    MenuBarHelper::setDelegate(nullptr);
}

TEST(MenuBarHelper, DoesNothingWithoutAControllerAndForgetsOneThatWentAway)
{
    {
        RecordingController gone;
        MenuBarHelper::setDelegate(&gone);
    }
    // Nobody unregistered the controller; its destruction alone must empty the delegate, or the
    // calls below would reach a dead object.
    EXPECT_EQ(MenuBarHelper::delegate(), nullptr);
    // Starts after the registration, so a line logged by that cannot enter the count.
    testing_support::LogRecorder log;
    callEveryOperation();
    // Four calls, one line: closing the popover and opening the settings or the onboarding stay
    // silent without a controller.
    EXPECT_EQ(log.count("[MenuBarHelper]"), 1u) << "only opening the popover says it could not";
    EXPECT_TRUE(log.contains("[MenuBarHelper] ⚠️ No delegate set, cannot open menu bar"));
}

} // namespace
