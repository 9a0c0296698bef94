/*
 * Runs the launch sequence as a coroutine on the event loop and repeats a smaller check on each
 * activation. initializeApp refreshes the permissions, decides about onboarding, then creates
 * folders, applies the auto-paste default, prepares a returning user and starts the updater.
 * checkRequirements looks only at permissions and the model. Both share showOnboardingWindow, and
 * work outside this class goes through the callbacks in Steps. finalizeInitialization covers the
 * shortcut for users who were not ready at launch.
 */
#include "Tessivar/AppInitializationService.h"

#include <QGuiApplication>

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarCore/State/DefaultsKeys.h"

namespace tessivar {
namespace {

// Records that the auto-paste default has been applied, separately from the auto-paste setting
// itself.
constexpr auto autoPasteConfiguredKey = "autoPasteConfigured";

const platform::Logger logger = coreLogger("AppInitializationService", "[AppInitializationService] ");

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Steps are called without a test for emptiness, except frontFirstWindow, so the others must be
// filled in. The referenced objects must outlive the service.
AppInitializationService::AppInitializationService(PermissionManager& permissionManager, AppState& appState,
    platform::UserDefaults& defaults, Clock& clock, Steps steps)
    : m_permissions(permissionManager)
    , m_appState(appState)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_steps(std::move(steps))
{
    // Needs the QGuiApplication to exist already; with none, or with a plain QCoreApplication,
    // activations are not observed.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The connection's context is the application, not this service, so Qt will not drop it
        // when the service dies. The lambda holds this, which is why the destructor has to
        // disconnect.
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

// Can be called repeatedly: the handle is cleared, so the destructor finds nothing left to do
// after an explicit call.
void AppInitializationService::cleanup()
{
    if (m_activationObserver) {
        QObject::disconnect(m_activationObserver);
        m_activationObserver = {};
        logger.info("Cleaned up resources");
    }
}

void AppInitializationService::applicationDidBecomeActive()
{
    // The task is dropped on purpose of not waiting: a QCoro coroutine starts at once and
    // continues without its task object.
    checkRequirements();
}

bool AppInitializationService::hasCompletedOnboarding() const
{
    // The qualification is required: inside the class the plain name finds this member, which
    // takes no argument.
    return tessivar::hasCompletedOnboarding(m_defaults);
}

QCoro::Task<void> AppInitializationService::checkRequirements()
{
    // A further activation while the permission check is still pending returns here.
    if (m_checking)
        co_return;
    // Lives in the coroutine frame, so it can still be asked after the service is gone; m_alive
    // itself could not.
    const std::weak_ptr<bool> alive = m_alive;
    m_checking = true;
    auto checking = m_permissions.checkPermissions();
    co_await checking;
    if (alive.expired())
        co_return;
    m_checking = false;
    const bool modelPresent = m_steps.isModelDownloaded();
    const bool permissionsGranted = m_permissions.criticalPermissionsGranted();
    // Completed onboarding is not considered here, unlike at launch. With permissions and model in
    // place, an activation shows nothing even if onboarding was never finished.
    if (permissionsGranted && modelPresent)
        co_return;
    logger.info("Missing requirements - showing onboarding");
    logger.info("  - Needs permissions: " + flag(!permissionsGranted));
    logger.info("  - Needs model: " + flag(!modelPresent));
    showOnboardingWindow(Fronting::onActivation);
}

void AppInitializationService::logPermissions() const
{
    logger.info("Permission check complete:");
    logger.info(std::string("  - Mic: ") + std::string(caseName(m_permissions.microphoneStatus.get())));
    logger.info(std::string("  - Accessibility: ") + std::string(caseName(m_permissions.accessibilityStatus.get())));
    logger.info("  - Critical permissions granted: " + flag(m_permissions.criticalPermissionsGranted()));
}

QCoro::Task<void> AppInitializationService::initializeApp()
{
    const std::weak_ptr<bool> alive = m_alive;
    logger.info("Starting app initialization...");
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
    logger.info("Launch status:");
    logger.info("  - First launch: " + flag(!onboarded));
    logger.info("  - Needs permissions: " + flag(!permissionsGranted));
    logger.info("  - Needs model: " + flag(!modelPresent));
    // Any one missing condition is enough. Showing the window does not hold up the launch; the
    // steps below run either way.
    if (!(onboarded && permissionsGranted && modelPresent)) {
        logger.info("Triggering onboarding window...");
        showOnboardingWindow(Fronting::atLaunch);
    }

    createFolders();
    enableAutoPasteOnce();
    auto preparing = prepareReturningUser();
    co_await preparing;
    if (alive.expired())
        co_return;

    logger.info("Initializing auto-update system...");
    m_steps.startUpdater();
    logger.info("Auto-update system initialized");
    // Set last, so it stays false while the models are still loading.
    hasInitialized = true;
    logger.info("App initialization complete");
}

void AppInitializationService::createFolders()
{
    try {
        m_steps.createAppDirectories();
        logger.info("App directories created successfully");
    } catch (...) {
        // Catches any exception type, then lets the user choose between quitting and continuing;
        // the failure itself is not passed on to initializeApp.
        const std::string description = describeFailure(std::current_exception());
        logger.info("❌ CRITICAL: Failed to create app directories: " + description);
        if (m_steps.askAfterFolderFailure(description) == FolderFailureChoice::quit)
            m_steps.quit();
    }
}

void AppInitializationService::enableAutoPasteOnce()
{
    // A key that was never stored counts as false. Without the accessibility permission nothing is
    // written, so a later launch tries again.
    if (!m_permissions.hasAccessibilityPermission() || m_defaults.boolean(autoPasteConfiguredKey).value_or(false))
        return;
    m_appState.autoPasteEnabled = true;
    // From now on launches leave the setting alone, so a user who switches auto-paste off keeps it
    // off.
    m_defaults.set(autoPasteConfiguredKey, true);
    logger.info("Auto-paste enabled by default");
}

QCoro::Task<void> AppInitializationService::prepareReturningUser()
{
    if (!m_permissions.criticalPermissionsGranted() || !hasCompletedOnboarding())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    logger.info("Pre-loading speech recognition models...");
    auto loading = m_steps.preInitializeAllModels();
    co_await loading;
    if (alive.expired())
        co_return;
    logger.info("✅ Models pre-loaded, ready for instant transcription");
    // Asked again because loading suspends, and permissions or the onboarding state may have
    // changed meanwhile.
    if (!m_permissions.criticalPermissionsGranted() || !hasCompletedOnboarding())
        co_return;
    logger.info("Initializing global shortcuts for returning user...");
    // finalizeInitialization may have registered the shortcut during the load.
    if (m_steps.isShortcutRegistered()) {
        logger.info("⏭️ Global shortcuts already initialized, skipping");
        co_return;
    }
    m_steps.registerShortcut();
    logger.info("✅ Global shortcuts initialized");
}

// Awaits nothing, so the work is complete by the time the call returns; co_return is what makes
// the function a coroutine.
QCoro::Task<void> AppInitializationService::finalizeInitialization()
{
    logger.info("Finalizing initialization post-onboarding...");
    registerShortcutAfterOnboarding();
    logger.info("Finalization complete");
    co_return;
}

// Does not ask whether onboarding is complete. A shortcut that is already registered is left in
// place even when permissions are missing.
void AppInitializationService::registerShortcutAfterOnboarding()
{
    if (m_permissions.criticalPermissionsGranted() && !m_steps.isShortcutRegistered()) {
        logger.info("Initializing global shortcuts...");
        m_steps.registerShortcut();
        logger.info("✅ Global shortcuts initialized");
    } else if (m_steps.isShortcutRegistered()) {
        logger.info("Global shortcuts already initialized, skipping");
    } else {
        logger.info("Skipping global shortcuts - permissions not granted");
    }
}

// Without a callback no window is requested, so setOnboardingCallback has to come before
// initializeApp.
void AppInitializationService::showOnboardingWindow(Fronting fronting)
{
    logger.info("Calling onboarding callback...");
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
