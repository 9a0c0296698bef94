#include "TessivarCore/Services/PermissionManager.h"

#include "TessivarCore/Services/Background.h"
#include "TessivarCore/Services/Diagnostics.h"

#include <QGuiApplication>
#include <QPointer>

#include <string>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view category = "PermissionManager";
constexpr auto refreshWindow = 30s;
constexpr auto refreshInterval = 2s;

void print(std::string_view line)
{
    printDiagnostic(category, line);
}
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
    QPointer<PermissionManager> self(this);
    [](QPointer<PermissionManager> self) -> QCoro::Task<void> {
        if (self)
            co_await self->checkAccessibilityPermissionOnly();
    }(self);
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
            print("[PermissionManager] Cleaned up resources");
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PermissionManager::checkPermissions()
{
    print("🔐 [PermissionManager] Checking permissions...");
    QPointer<PermissionManager> self(this);
    auto reading = runInBackground([microphone = m_microphone] { return microphone->recordPermission(); });
    const auto permission = co_await reading;
    if (!self)
        co_return;
    microphoneStatus = statusOf(permission);
    accessibilityStatus = accessibilityTrustStatus();
    print("🔐 [PermissionManager] Permission check completed:");
    print("  - Microphone: " + text(microphoneStatus));
    print("  - Accessibility: " + text(accessibilityStatus));
}

QCoro::Task<void> PermissionManager::checkAccessibilityPermissionOnly()
{
    const PermissionStatus previous = accessibilityStatus;
    accessibilityStatus = accessibilityTrustStatus();
    if (accessibilityStatus.get() != previous)
        print("🔄 [PermissionManager] Accessibility permission status changed: " + text(previous) + " -> "
            + text(accessibilityStatus));
    co_return;
}

QCoro::Task<void> PermissionManager::requestMicrophonePermission()
{
    print("🎤 [PermissionManager] Requesting microphone permission...");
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
    print(std::string("🎤 [PermissionManager] Microphone request completed: ") + (granted ? "true" : "false"));
}

QCoro::Task<void> PermissionManager::requestAccessibilityPermission()
{
    print("🔐 [PermissionManager] Requesting accessibility permission with proper registration...");
    if (m_accessibility.isProcessTrusted()) {
        print("🔐 [PermissionManager] Accessibility already granted");
        accessibilityStatus = PermissionStatus::authorized;
        co_return;
    }
    // On X11 the desktop keeps no list of trusted applications and shows no
    // prompt: the answer is whether key events can be injected at all. A
    // desktop portal asks the user.
    QPointer<PermissionManager> self(this);
    const bool trusted = co_await m_accessibility.requestTrust();
    if (!self)
        co_return;
    print(trusted ? "🔐 [PermissionManager] Accessibility permission granted immediately"
                  : "🔐 [PermissionManager] Accessibility permission dialog shown to user");
    accessibilityStatus = trusted ? PermissionStatus::authorized : PermissionStatus::notDetermined;
}

void PermissionManager::openAccessibilitySettings()
{
    print("🔐 [PermissionManager] Opening System Preferences > Accessibility...");
    if (m_settings.open(platform::SettingsPane::accessibilityPrivacy)) {
        print("🔐 [PermissionManager] Successfully opened accessibility settings with: accessibility");
    } else if (m_settings.open(platform::SettingsPane::generalPrivacy)) {
        print("🔐 [PermissionManager] Opened settings with fallback URL: privacy");
    } else {
        print("❌ [PermissionManager] Failed to open System Preferences");
        return;
    }
    schedulePermissionRefresh();
}

QCoro::Task<void> PermissionManager::schedulePermissionRefresh()
{
    print("🔄 [PermissionManager] Scheduling permission status refresh...");
    QPointer<PermissionManager> self(this);
    Clock& clock = m_clock;
    const auto start = clock.now();
    while (clock.now() - start < refreshWindow) {
        const PermissionStatus previous = self->accessibilityStatus;
        co_await self->checkAccessibilityPermissionOnly();
        if (self->accessibilityStatus.get() == PermissionStatus::authorized
            && previous != PermissionStatus::authorized) {
            print("✅ [PermissionManager] Detected accessibility permission granted!");
            break;
        }
        co_await clock.sleep(refreshInterval);
        if (!self)
            co_return;
    }
    print("🔐 [PermissionManager] Stopped checking for permission changes");
}

} // namespace tessivar
