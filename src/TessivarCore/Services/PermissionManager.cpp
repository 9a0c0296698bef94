#include "TessivarCore/Services/PermissionManager.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Background.h"

#include <QGuiApplication>
#include <QPointer>

#include <string>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view category = "PermissionManager";
constexpr auto refreshWindow = 30s;
constexpr auto refreshInterval = 2s;

const platform::Logger logger = coreLogger(category);
std::string text(PermissionStatus status)
{
    return std::string(caseName(status));
}

} // namespace

PermissionManager::PermissionManager(std::shared_ptr<platform::MicrophonePermission> microphone,
    platform::AccessibilityTrust& accessibility, platform::SettingsLinks& settings, Clock& clock)
    : m_microphone(std::move(microphone))
    , m_accessibility(accessibility)
    , m_settings(settings)
    , m_clock(clock)
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_notificationObserver
            = connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      applicationDidBecomeActive();
              });
    }
}

PermissionManager::~PermissionManager() = default;

PermissionStatus PermissionManager::statusOf(platform::RecordPermission permission)
{
    switch (permission) {
    case platform::RecordPermission::granted: return PermissionStatus::authorized;
    case platform::RecordPermission::denied: return PermissionStatus::denied;
    case platform::RecordPermission::undetermined: return PermissionStatus::notDetermined;
    }
    return PermissionStatus::notDetermined;
}

PermissionStatus PermissionManager::accessibilityTrustStatus()
{
    // An untrusted process is never "denied": it can still be granted at any time.
    return m_accessibility.isProcessTrusted() ? PermissionStatus::authorized : PermissionStatus::notDetermined;
}

void PermissionManager::applicationDidBecomeActive()
{
    [](QPointer<PermissionManager> self) -> QCoro::Task<void> {
        if (self)
            co_await self->checkAccessibilityPermissionOnly();
    }(QPointer<PermissionManager>(this));
}

void PermissionManager::cleanup()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_notificationObserver) {
                disconnect(m_notificationObserver);
                m_notificationObserver = {};
            }
            logger.info("[PermissionManager] Cleaned up resources");
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PermissionManager::checkPermissions()
{
    logger.info("🔐 [PermissionManager] Checking permissions...");
    QPointer<PermissionManager> self(this);
    auto reading = runInBackground([microphone = m_microphone] { return microphone->recordPermission(); });
    const auto permission = co_await reading;
    if (!self)
        co_return;
    microphoneStatus = statusOf(permission);
    accessibilityStatus = accessibilityTrustStatus();
    logger.info("🔐 [PermissionManager] Permission check completed:");
    logger.info("  - Microphone: " + text(microphoneStatus));
    logger.info("  - Accessibility: " + text(accessibilityStatus));
}

QCoro::Task<void> PermissionManager::checkAccessibilityPermissionOnly()
{
    const PermissionStatus previous = accessibilityStatus;
    accessibilityStatus = accessibilityTrustStatus();
    if (accessibilityStatus.get() != previous)
        logger.info("🔄 [PermissionManager] Accessibility permission status changed: " + text(previous) + " -> "
            + text(accessibilityStatus));
    co_return;
}

QCoro::Task<void> PermissionManager::requestMicrophonePermission()
{
    logger.info("🎤 [PermissionManager] Requesting microphone permission...");
    QPointer<PermissionManager> self(this);
    auto microphone = m_microphone;
    auto reading = runInBackground([microphone] { return microphone->recordPermission(); });
    const auto permission = co_await reading;
    if (!self)
        co_return;
    if (permission != platform::RecordPermission::undetermined) {
        microphoneStatus = statusOf(permission);
        co_return;
    }
    auto requesting = runInBackground([microphone] { return microphone->requestRecordPermission(); });
    const bool granted = co_await requesting;
    if (!self)
        co_return;
    microphoneStatus = granted ? PermissionStatus::authorized : PermissionStatus::denied;
    logger.info(std::string("🎤 [PermissionManager] Microphone request completed: ") + (granted ? "true" : "false"));
}

QCoro::Task<void> PermissionManager::requestAccessibilityPermission()
{
    logger.info("🔐 [PermissionManager] Requesting accessibility permission with proper registration...");
    if (m_accessibility.isProcessTrusted()) {
        logger.info("🔐 [PermissionManager] Accessibility already granted");
        accessibilityStatus = PermissionStatus::authorized;
        co_return;
    }
    // The desktop keeps no list of trusted applications and shows no prompt: the
    // answer is whether key events can be injected at all.
    const bool trusted = m_accessibility.isProcessTrusted();
    logger.info(trusted ? "🔐 [PermissionManager] Accessibility permission granted immediately"
                        : "🔐 [PermissionManager] Accessibility permission dialog shown to user");
    accessibilityStatus = trusted ? PermissionStatus::authorized : PermissionStatus::notDetermined;
}

void PermissionManager::openAccessibilitySettings()
{
    logger.info("🔐 [PermissionManager] Opening System Preferences > Accessibility...");
    if (m_settings.open(platform::SettingsPane::accessibilityPrivacy)) {
        logger.info("🔐 [PermissionManager] Successfully opened accessibility settings with: accessibility");
    } else if (m_settings.open(platform::SettingsPane::generalPrivacy)) {
        logger.info("🔐 [PermissionManager] Opened settings with fallback URL: privacy");
    } else {
        logger.info("❌ [PermissionManager] Failed to open System Preferences");
        return;
    }
    schedulePermissionRefresh();
}

QCoro::Task<void> PermissionManager::schedulePermissionRefresh()
{
    logger.info("🔄 [PermissionManager] Scheduling permission status refresh...");
    QPointer<PermissionManager> self(this);
    Clock& clock = m_clock;
    const auto start = clock.now();
    while (clock.now() - start < refreshWindow) {
        const PermissionStatus previous = self->accessibilityStatus;
        co_await self->checkAccessibilityPermissionOnly();
        if (self->accessibilityStatus.get() == PermissionStatus::authorized
            && previous != PermissionStatus::authorized) {
            logger.info("✅ [PermissionManager] Detected accessibility permission granted!");
            break;
        }
        co_await clock.sleep(refreshInterval);
        if (!self)
            co_return;
    }
    logger.info("🔐 [PermissionManager] Stopped checking for permission changes");
}

} // namespace tessivar
