#include "Tessivar/AppInitializationService.h"

#include <QGuiApplication>

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarCore/State/DefaultsKeys.h"

namespace tessivar {
namespace {

constexpr auto autoPasteConfiguredKey = "autoPasteConfigured";

void print(const std::string& line)
{
    coreLog("AppInitializationService", "[AppInitializationService] " + line);
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

AppInitializationService::AppInitializationService(PermissionManager& permissionManager, AppState& appState,
    platform::UserDefaults& defaults, Clock& clock, Steps steps)
    : m_permissions(permissionManager)
    , m_appState(appState)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_steps(std::move(steps))
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_activationObserver = QObject::connect(
            application, &QGuiApplication::applicationStateChanged, application, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
            });
    }
}

AppInitializationService::~AppInitializationService()
{
    *m_alive = false;
    cleanup();
}

void AppInitializationService::cleanup()
{
    if (m_activationObserver) {
        QObject::disconnect(m_activationObserver);
        m_activationObserver = {};
        print("Cleaned up resources");
    }
}

void AppInitializationService::applicationDidBecomeActive()
{
    checkRequirements();
}

bool AppInitializationService::hasCompletedOnboarding() const
{
    return tessivar::hasCompletedOnboarding(m_defaults);
}

QCoro::Task<void> AppInitializationService::checkRequirements()
{
    if (m_checking)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    m_checking = true;
    auto checking = m_permissions.checkPermissions();
    co_await checking;
    if (alive.expired())
        co_return;
    m_checking = false;
    const bool modelPresent = m_steps.isModelDownloaded();
    const bool permissionsGranted = m_permissions.criticalPermissionsGranted();
    if (permissionsGranted && modelPresent)
        co_return;
    print("Missing requirements - showing onboarding");
    print("  - Needs permissions: " + flag(!permissionsGranted));
    print("  - Needs model: " + flag(!modelPresent));
    showOnboardingWindow(Fronting::onActivation);
}

void AppInitializationService::logPermissions() const
{
    print("Permission check complete:");
    print(std::string("  - Mic: ") + std::string(caseName(m_permissions.microphoneStatus.get())));
    print(std::string("  - Accessibility: ") + std::string(caseName(m_permissions.accessibilityStatus.get())));
    print("  - Critical permissions granted: " + flag(m_permissions.criticalPermissionsGranted()));
}

QCoro::Task<void> AppInitializationService::initializeApp()
{
    const std::weak_ptr<bool> alive = m_alive;
    print("Starting app initialization...");
    auto notifications = m_steps.checkNotificationPermission();
    co_await notifications;
    auto permissions = m_permissions.checkPermissions();
    co_await permissions;
    if (alive.expired())
        co_return;
    logPermissions();

    const bool modelPresent = m_steps.isModelDownloaded();
    const bool onboarded = hasCompletedOnboarding();
    const bool permissionsGranted = m_permissions.criticalPermissionsGranted();
    print("Launch status:");
    print("  - First launch: " + flag(!onboarded));
    print("  - Needs permissions: " + flag(!permissionsGranted));
    print("  - Needs model: " + flag(!modelPresent));
    if (!(onboarded && permissionsGranted && modelPresent)) {
        print("Triggering onboarding window...");
        showOnboardingWindow(Fronting::atLaunch);
    }

    createFolders();
    enableAutoPasteOnce();
    auto preparing = prepareReturningUser();
    co_await preparing;
    if (alive.expired())
        co_return;

    print("Initializing auto-update system...");
    m_steps.startUpdater();
    print("Auto-update system initialized");
    hasInitialized = true;
    print("App initialization complete");
}

void AppInitializationService::createFolders()
{
    try {
        m_steps.createAppDirectories();
        print("App directories created successfully");
    } catch (...) {
        const std::string description = describeFailure(std::current_exception());
        print("❌ CRITICAL: Failed to create app directories: " + description);
        if (m_steps.askAfterFolderFailure(description) == FolderFailureChoice::quit)
            m_steps.quit();
    }
}

void AppInitializationService::enableAutoPasteOnce()
{
    if (!m_permissions.hasAccessibilityPermission() || m_defaults.boolean(autoPasteConfiguredKey).value_or(false))
        return;
    m_appState.autoPasteEnabled = true;
    m_defaults.set(autoPasteConfiguredKey, true);
    print("Auto-paste enabled by default");
}

QCoro::Task<void> AppInitializationService::prepareReturningUser()
{
    if (!m_permissions.criticalPermissionsGranted() || !hasCompletedOnboarding())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    print("Pre-loading speech recognition models...");
    auto loading = m_steps.preInitializeAllModels();
    co_await loading;
    if (alive.expired())
        co_return;
    print("✅ Models pre-loaded, ready for instant transcription");
    if (!m_permissions.criticalPermissionsGranted() || !hasCompletedOnboarding())
        co_return;
    print("Initializing global shortcuts for returning user...");
    if (m_steps.isShortcutRegistered()) {
        print("⏭️ Global shortcuts already initialized, skipping");
        co_return;
    }
    m_steps.registerShortcut();
    print("✅ Global shortcuts initialized");
}

QCoro::Task<void> AppInitializationService::finalizeInitialization()
{
    print("Finalizing initialization post-onboarding...");
    registerShortcutAfterOnboarding();
    print("Finalization complete");
    co_return;
}

void AppInitializationService::registerShortcutAfterOnboarding()
{
    if (m_permissions.criticalPermissionsGranted() && !m_steps.isShortcutRegistered()) {
        print("Initializing global shortcuts...");
        m_steps.registerShortcut();
        print("✅ Global shortcuts initialized");
    } else if (m_steps.isShortcutRegistered()) {
        print("Global shortcuts already initialized, skipping");
    } else {
        print("Skipping global shortcuts - permissions not granted");
    }
}

void AppInitializationService::showOnboardingWindow(Fronting fronting)
{
    print("Calling onboarding callback...");
    if (m_onboardingCallback)
        m_onboardingCallback();
    // Only the launch brings the window forward a second time, once the window
    // manager has mapped it: doing so on an activation would activate again.
    if (fronting == Fronting::atLaunch && m_steps.frontFirstWindow) {
        m_frontingTimer = m_clock.startTimer(
            onboardingFrontingDelay, TimerRepetition::once, [this] { m_steps.frontFirstWindow(); });
    }
}

} // namespace tessivar
