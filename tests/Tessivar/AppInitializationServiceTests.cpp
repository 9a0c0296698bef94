/*
 * Checks which start-up steps the initialization service runs, and in what order, for different
 * states of the user's settings, permissions, models and folders. The service gets its outside
 * actions as callbacks, and the fixture's versions write a word into one shared list that the
 * tests compare. Fakes and plain fields decide what the callbacks answer, so a test sets these,
 * launches and reads the list. Time comes from a manual clock, while the event loop is spun for
 * work that finishes later.
 */
#include "Tessivar/AppInitializationService.h"

#include "Support/DesktopFakes.h"
#include "Support/DesktopSession.h"
#include "Tessivar/ShellTestState.h"
#include "TessivarCore/State/AppDirectories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using tessivar::AppInitializationService;

class AppInitializationTest : public testing::Test, protected ShellTestState {
protected:
    // The callbacks capture the fixture and read its fields when called, so a test can change an
    // answer after the service has been built.
    AppInitializationService::Steps steps()
    {
        return {
            .isModelDownloaded = [this] { return modelPresent; },
            .preInitializeAllModels = [this]() -> QCoro::Task<void> {
                done.push_back("pre-load");
                co_return;
            },
            .isShortcutRegistered = [this] { return shortcutRegistered; },
            .registerShortcut =
                [this] {
                    // Remembering the registration lets isShortcutRegistered answer true
                    // afterwards, as a real registration would.
                    shortcutRegistered = true;
                    done.push_back("shortcut");
                },
            .checkNotificationPermission = []() -> QCoro::Task<bool> { co_return true; },
            .createAppDirectories =
                [this] {
                    // Throws before the word is recorded, so "folders" in the list means that the
                    // step succeeded.
                    if (folderFails)
                        throw tessivar::AppDirectoriesError("/home/user/.local/share/Tessivar");
                    done.push_back("folders");
                },
            .askAfterFolderFailure =
                [this](const std::string&) {
                    done.push_back("alert");
                    return folderChoice;
                },
            .quit = [this] { done.push_back("quit"); },
            .startUpdater = [this] { done.push_back("updater"); },
            .frontFirstWindow = [this] { done.push_back("front"); },
        };
    }

    void launch()
    {
        // Onboarding is shown through a callback set separately from the steps, so it has to be in
        // place before the launch starts.
        service.setOnboardingCallback([this] { done.push_back("onboarding"); });
        QCoro::waitFor(service.initializeApp());
    }

    bool modelPresent = true;
    bool shortcutRegistered = false;
    bool folderFails = false;
    AppInitializationService::FolderFailureChoice folderChoice
        = AppInitializationService::FolderFailureChoice::continueAnyway;
    std::vector<std::string> done;
    // Declared last and so destroyed first, while the list and flags its callbacks use still
    // exist.
    AppInitializationService service { permissions, appState, defaults, clock, steps() };
};

using Steps = std::vector<std::string>;

TEST_F(AppInitializationTest, ALaunchDoesWhatTheUserStillNeeds)
{
    struct Case {
        const char* name;
        bool onboarded;
        platform::RecordPermission microphone;
        bool model;
        Steps expected;
    };
    // Onboarding is expected wherever the completed flag, the microphone or the model is lacking.
    // Pre-loading and the shortcut go with a granted microphone: "models removed" has both besides
    // onboarding, "microphone revoked" has neither although the model is there.
    const Case cases[] = {
        { "first run", false, platform::RecordPermission::undetermined, false, { "onboarding", "folders", "updater" } },
        { "returning user", true, platform::RecordPermission::granted, true,
            { "folders", "pre-load", "shortcut", "updater" } },
        { "microphone revoked", true, platform::RecordPermission::denied, true,
            { "onboarding", "folders", "updater" } },
        { "models removed", true, platform::RecordPermission::granted, false,
            { "onboarding", "folders", "pre-load", "shortcut", "updater" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One service serves all rows, so what the previous launch recorded and registered is
        // cleared first.
        done.clear();
        shortcutRegistered = false;
        defaults.set("hasCompletedOnboarding", c.onboarded);
        microphone->permission = c.microphone;
        modelPresent = c.model;
        launch();
        EXPECT_EQ(done, c.expected);
        EXPECT_TRUE(service.hasInitialized.get());
    }
    EXPECT_TRUE(log.contains("[AppInitializationService]   - First launch: true"));
}

TEST_F(AppInitializationTest, OnboardingIsFrontedOnceAtLaunchAndActivationsDoNotLoop)
{
    microphone->permission = platform::RecordPermission::denied;
    launch();
    // Fronting waits on the manual clock, so the delay passes without real waiting.
    clock.advance(AppInitializationService::onboardingFrontingDelay);
    EXPECT_EQ(std::count(done.begin(), done.end(), "front"), 1);

    done.clear();
    for (size_t activation = 1; activation <= 3; ++activation) {
        service.applicationDidBecomeActive();
        service.applicationDidBecomeActive(); // at once again: one check serves both
        ASSERT_TRUE(spinUntil([&] { return done.size() >= activation; }, 5s));
        // Puts a second between the pairs of activations, while the two calls of a pair share one
        // instant.
        clock.advance(1s);
    }
    // Leaves time for a surplus step to show up; the exact comparison then rules out a fourth
    // onboarding or another "front".
    spinFor(20ms);
    EXPECT_EQ(done, (Steps { "onboarding", "onboarding", "onboarding" })) << "shown again, never activated again";

    microphone->permission = platform::RecordPermission::granted;
    done.clear();
    service.applicationDidBecomeActive();
    spinFor(50ms);
    EXPECT_TRUE(done.empty()) << "nothing missing, nothing shown";
}

TEST_F(AppInitializationTest, AutoPasteIsSwitchedOnOnceWithAccessibility)
{
    // The second row is a user who switched auto-paste off after it had been configured: the
    // launch must leave it off.
    const std::tuple<bool, std::optional<bool>, bool> cases[] = {
        // trusted, autoPasteConfigured before, auto-paste after
        { true, std::nullopt, true },
        { true, true, false },
        { false, std::nullopt, false },
    };
    for (const auto& [trusted, configured, expected] : cases) {
        SCOPED_TRACE(testing::Message() << trusted << configured.has_value());
        appState.autoPasteEnabled = false;
        defaults.removeValue("autoPasteConfigured");
        if (configured)
            defaults.set("autoPasteConfigured", *configured);
        trust.trusted = trusted;
        launch();
        EXPECT_EQ(appState.autoPasteEnabled.get(), expected);
        // Without trust the marker stays as it was, so the third row does not count as configured.
        EXPECT_EQ(defaults.boolean("autoPasteConfigured"), trusted ? std::optional(true) : configured);
    }
}

TEST_F(AppInitializationTest, AFolderFailureAsksAndQuitsOnlyWhenTold)
{
    folderFails = true;
    // With onboarding completed, the list shows just the folder failure and what follows it.
    defaults.set("hasCompletedOnboarding", true);
    launch();
    EXPECT_EQ(done, (Steps { "alert", "pre-load", "shortcut", "updater" }));
    EXPECT_TRUE(log.contains("❌ CRITICAL: Failed to create app directories: "));

    done.clear();
    shortcutRegistered = false;
    folderChoice = AppInitializationService::FolderFailureChoice::quit;
    launch();
    // The quit callback only records and returns, so the steps after it are left open and just the
    // second entry is checked.
    ASSERT_GE(done.size(), 2u);
    EXPECT_EQ(done[1], "quit");
}

TEST_F(AppInitializationTest, FinalizingRegistersTheShortcutOnce)
{
    // Brings the fake microphone's state into the permission manager before finalizing relies on
    // it.
    QCoro::waitFor(permissions.checkPermissions());
    QCoro::waitFor(service.finalizeInitialization());
    QCoro::waitFor(service.finalizeInitialization());
    EXPECT_EQ(done, Steps { "shortcut" });
    EXPECT_TRUE(log.contains("[AppInitializationService] Global shortcuts already initialized, skipping"));

    microphone->permission = platform::RecordPermission::denied;
    // Cleared so that the denied microphone is the reason for skipping, not the earlier
    // registration. The list is kept, so a single "shortcut" still means that nothing was added.
    shortcutRegistered = false;
    QCoro::waitFor(permissions.checkPermissions());
    QCoro::waitFor(service.finalizeInitialization());
    EXPECT_EQ(done, Steps { "shortcut" });
    EXPECT_TRUE(log.contains("Skipping global shortcuts - permissions not granted"));
}

} // namespace
