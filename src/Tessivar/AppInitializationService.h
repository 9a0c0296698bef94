// Decides at launch whether the first-run onboarding must be shown, prepares
// the application's folders, switches auto-paste on once by default, pre-loads
// the recognition models and registers the dictation shortcut for a returning
// user, and starts the update checks. Whenever the application comes to the
// front it checks the critical requirements again and brings the onboarding
// back while one is missing. Main thread only.
//
// Bringing the onboarding forward never leads to a further check: the window
// is fronted once at launch, and an activation only shows the window, it does
// not activate the application again. Checks that would overlap run once.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/UserDefaults.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"

#include <QCoroTask>
#endif

#include <QMetaObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessivar {

class AppInitializationService {
public:
    static constexpr std::chrono::milliseconds onboardingFrontingDelay { 500 };

    enum class FolderFailureChoice { continueAnyway, quit };

    // The steps that live elsewhere: the engine's models and shortcut, the
    // folders, the updater and the user's answer to a folder failure.
    struct Steps {
        std::function<bool()> isModelDownloaded;
        std::function<QCoro::Task<void>()> preInitializeAllModels;
        std::function<bool()> isShortcutRegistered;
        std::function<void()> registerShortcut;
        std::function<QCoro::Task<bool>()> checkNotificationPermission;
        std::function<void()> createAppDirectories; // throws
        std::function<FolderFailureChoice(const std::string& description)> askAfterFolderFailure;
        std::function<void()> quit;
        std::function<void()> startUpdater;
        // Brings the application's first window forward; used once at launch.
        std::function<void()> frontFirstWindow;
    };

    AppInitializationService(PermissionManager& permissionManager, AppState& appState, platform::UserDefaults& defaults,
        Clock& clock, Steps steps);
    ~AppInitializationService();
    AppInitializationService(const AppInitializationService&) = delete;
    AppInitializationService& operator=(const AppInitializationService&) = delete;

    Published<bool> hasInitialized { false };

    void setOnboardingCallback(std::function<void()> callback) { m_onboardingCallback = std::move(callback); }

    QCoro::Task<void> initializeApp();
    QCoro::Task<void> checkRequirements();
    QCoro::Task<void> finalizeInitialization();
    // What the application's activation does; public for the tests.
    void applicationDidBecomeActive();
    void cleanup();

private:
    enum class Fronting { atLaunch, onActivation };

    bool hasCompletedOnboarding() const;
    void logPermissions() const;
    void showOnboardingWindow(Fronting fronting);
    void createFolders();
    void enableAutoPasteOnce();
    QCoro::Task<void> prepareReturningUser();
    void registerShortcutAfterOnboarding();

    PermissionManager& m_permissions;
    AppState& m_appState;
    platform::UserDefaults& m_defaults;
    Clock& m_clock;
    Steps m_steps;
    std::function<void()> m_onboardingCallback;
    Clock::Timer m_frontingTimer;
    bool m_checking = false;
    QMetaObject::Connection m_activationObserver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
