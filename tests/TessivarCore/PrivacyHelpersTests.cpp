/*
 * Covers two helpers around permissions: opening a settings pane with feedback to the caller, and
 * PrivacyManager, which asks for permissions and remembers some of the answers. The first is
 * checked through its callbacks and a Qt signal, the second through its log lines and the
 * difference between asking now and reading what is stored. Both run on fakes that the test
 * adjusts between calls, so the order of the calls within a test matters.
 */
#include "TessivarCore/Services/PrivacyManager.h"
#include "TessivarCore/Services/SystemPreferencesHelper.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using tessivar::SystemPreferencesHelper;
using Pane = SystemPreferencesHelper::PreferencePane;

TEST(SystemPreferencesHelper, ReportsAPaneThatDoesNotOpen)
{
    testing_support::FakeSettingsLinks links;
    // Just this pane can be opened, so the accessibility pane below takes the failing path.
    links.available = { platform::SettingsPane::microphonePrivacy };
    int successes = 0;
    int failures = 0;
    std::vector<Pane> announced;
    QObject::connect(&SystemPreferencesHelper::notifications(), &SystemPreferencesHelper::systemPreferenceOpenFailed,
        [&](Pane pane) {
            // Checked inside the slot, which runs while the signal is being emitted: the failure
            // callback must already have counted to 1 by then.
            EXPECT_EQ(failures, 1) << "the callback comes first";
            announced.push_back(pane);
        });
    SystemPreferencesHelper::openWithFeedback(
        Pane::microphonePrivacy, [&] { ++successes; }, [&] { ++failures; }, links);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(announced.empty());
    SystemPreferencesHelper::openWithFeedback(
        Pane::accessibilityPrivacy, [&] { ++successes; }, [&] { ++failures; }, links);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(announced, std::vector { Pane::accessibilityPrivacy });
    // The fake lists the pane that failed too, so this counts attempts, and a retry would add a
    // third entry.
    EXPECT_EQ(links.opened,
        (std::vector { platform::SettingsPane::microphonePrivacy, platform::SettingsPane::accessibilityPrivacy }))
        << "each pane opened once";
}

// The fakes are shared with the manager, so a test can change an answer after the manager has been
// built.
class PrivacyManagerTest : public testing::Test {
protected:
    testing_support::LogRecorder log;
    std::shared_ptr<testing_support::FakeMicrophonePermission> microphone
        = std::make_shared<testing_support::FakeMicrophonePermission>();
    std::shared_ptr<testing_support::FakeAccessibilityTrust> trust
        = std::make_shared<testing_support::FakeAccessibilityTrust>();
    tessivar::PrivacyManager manager { microphone, trust };
};

TEST_F(PrivacyManagerTest, RequestsTheMicrophoneOnlyWhenUndecided)
{
    QCoro::waitFor(manager.requestMicrophonePermissionAsync());
    EXPECT_TRUE(log.contains("🎤 Current microphone permission before request: granted"));
    EXPECT_TRUE(log.contains("🎤 Microphone permission already granted"));
    EXPECT_TRUE(log.contains("🎤 Final microphone permission status: true"));
    EXPECT_EQ(microphone->requests, 0);

    // The second round takes the other path: an undetermined permission leads to a request, and
    // the refusal must reach both the log and the stored answer.
    microphone->permission = platform::RecordPermission::undetermined;
    microphone->answer = false;
    QCoro::waitFor(manager.requestMicrophonePermissionAsync());
    EXPECT_TRUE(log.contains("🎤 Microphone permission request completed: false"));
    EXPECT_TRUE(log.contains("🎤 Final microphone permission status: false"));
    EXPECT_FALSE(manager.microphonePermissionGranted());
}

TEST_F(PrivacyManagerTest, CachesOnlyTheAccessibilityTest)
{
    // False before the first question, although the fake is trusted: the cached value knows just
    // what an earlier call has found.
    EXPECT_FALSE(manager.hasAccessibilityPermissionCached());
    EXPECT_TRUE(manager.hasMicrophonePermission());
    EXPECT_FALSE(manager.microphonePermissionGranted()) << "asking now does not touch the stored answer";
    EXPECT_TRUE(manager.hasAccessibilityPermission());
    EXPECT_TRUE(manager.hasAccessibilityPermissionCached());
    // Taking the trust away does not reach the cached value by itself. It stays true until
    // hasAccessibilityPermission asks again and stores false.
    trust->trusted = false;
    EXPECT_TRUE(manager.hasAccessibilityPermissionCached());
    EXPECT_FALSE(manager.hasAccessibilityPermission());
    EXPECT_FALSE(manager.hasAccessibilityPermissionCached());
}

} // namespace
