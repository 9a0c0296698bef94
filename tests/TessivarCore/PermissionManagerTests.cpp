/*
 * Checks how PermissionManager turns the answers of a fake microphone permission and a fake
 * accessibility trust into its two published statuses, its log lines and its polling. Checks and
 * requests write the statuses, and the tests read them back or subscribe to them. Opening the
 * accessibility settings starts a timed poll, which the tests drive with the manual clock and
 * which has to leave no timer behind when it ends.
 */
#include "TessivarCore/Services/PermissionManager.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::RecordPermission;
using tessivar::PermissionStatus;

// The manager comes last because it is built from the members above it. The tests change those
// fakes after construction, and the manager is expected to see the change at its next check.
class PermissionManagerTest : public testing::Test {
protected:
    testing_support::LogRecorder log;
    testing_support::ManualClock clock;
    std::shared_ptr<testing_support::FakeMicrophonePermission> microphone
        = std::make_shared<testing_support::FakeMicrophonePermission>();
    testing_support::FakeAccessibilityTrust trust;
    testing_support::FakeSettingsLinks settings;
    tessivar::PermissionManager manager { microphone, trust, settings, clock };
};

TEST_F(PermissionManagerTest, StartsUndeterminedAndReadsBothOnCheck)
{
    EXPECT_EQ(manager.microphoneStatus.get(), PermissionStatus::notDetermined);
    EXPECT_FALSE(manager.criticalPermissionsGranted());
    trust.trusted = false;
    QCoro::waitFor(manager.checkPermissions());
    // The critical permissions need the microphone alone, so they are granted although
    // accessibility is not trusted. allPermissionsGranted needs both.
    EXPECT_TRUE(manager.criticalPermissionsGranted());
    EXPECT_FALSE(manager.allPermissionsGranted());
    EXPECT_EQ(manager.accessibilityStatus.get(), PermissionStatus::notDetermined) << "never denied";
    EXPECT_TRUE(log.contains("  - Microphone: authorized"));
    EXPECT_TRUE(log.contains("  - Accessibility: notDetermined"));
}

TEST_F(PermissionManagerTest, RequestsTheMicrophoneOnlyWhileUndetermined)
{
    // Permission, the user's answer, expected status, expected number of requests. In the first
    // two rows the answer contradicts the permission, so a needless request would show in the
    // status as well as in the count.
    const std::tuple<RecordPermission, bool, PermissionStatus, int> cases[] = {
        { RecordPermission::granted, false, PermissionStatus::authorized, 0 },
        { RecordPermission::denied, true, PermissionStatus::denied, 0 },
        { RecordPermission::undetermined, true, PermissionStatus::authorized, 1 },
        { RecordPermission::undetermined, false, PermissionStatus::denied, 1 },
    };
    for (const auto& [permission, answer, expected, requests] : cases) {
        microphone->permission = permission;
        microphone->answer = answer;
        // The fake counts across calls, so the count starts anew for each case.
        microphone->requests = 0;
        QCoro::waitFor(manager.requestMicrophonePermission());
        EXPECT_EQ(manager.microphoneStatus.get(), expected);
        EXPECT_EQ(microphone->requests, requests);
    }
}

TEST_F(PermissionManagerTest, EveryAssignmentIsPublishedAndChangesAreLoggedOnce)
{
    std::vector<PermissionStatus> seen;
    auto subscription = manager.accessibilityStatus.subscribe([&](PermissionStatus status) { seen.push_back(status); });
    QCoro::waitFor(manager.checkAccessibilityPermissionOnly());
    QCoro::waitFor(manager.checkAccessibilityPermissionOnly());
    // Subscribing hands over the current value at once, which gives the first entry; the two
    // checks give the others. The second authorized is no change, yet it is published, while the
    // log line for the change appears once.
    EXPECT_EQ(seen,
        (std::vector { PermissionStatus::notDetermined, PermissionStatus::authorized, PermissionStatus::authorized }));
    EXPECT_EQ(log.count("Accessibility permission status changed: notDetermined -> authorized"), 1u);
}

TEST_F(PermissionManagerTest, PollsAfterOpeningSettingsUntilGranted)
{
    trust.trusted = false;
    manager.openAccessibilitySettings();
    EXPECT_EQ(settings.opened.front(), platform::SettingsPane::accessibilityPrivacy);
    // The poll runs about every two seconds, so it has already found no trust when the permission
    // is granted, and the next 2 s are enough to notice it.
    clock.advance(4s);
    trust.trusted = true;
    clock.advance(2s);
    EXPECT_TRUE(log.contains("✅ [PermissionManager] Detected accessibility permission granted!"));
    EXPECT_TRUE(log.contains("Stopped checking for permission changes"));
    // Success must end the polling as a whole, including whatever would have ended it after thirty
    // seconds.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(PermissionManagerTest, PollingEndsAfterThirtySeconds)
{
    trust.trusted = false;
    manager.openAccessibilitySettings();
    clock.advance(29s);
    EXPECT_FALSE(log.contains("Stopped checking"));
    clock.advance(1s);
    EXPECT_TRUE(log.contains("Stopped checking for permission changes"));
    // Fifteen checks in thirty seconds come to one every two seconds. A changed interval or limit
    // shows up here.
    EXPECT_EQ(trust.checks, 15);
}

TEST_F(PermissionManagerTest, NoSettingsProgramMeansNoPolling)
{
    // With no pane available the opening fails, and there is nothing to wait for, so no timer may
    // be started.
    settings.available.clear();
    manager.openAccessibilitySettings();
    EXPECT_TRUE(log.contains("❌ [PermissionManager] Failed to open System Preferences"));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(PermissionManagerTest, ActivationRechecksAccessibility)
{
    // The status is read straight after the call, with no event loop in between, so the recheck
    // has to finish before the call returns.
    manager.applicationDidBecomeActive();
    EXPECT_EQ(manager.accessibilityStatus.get(), PermissionStatus::authorized);
}

} // namespace
