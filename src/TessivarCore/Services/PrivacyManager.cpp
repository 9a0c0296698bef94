#include "TessivarCore/Services/PrivacyManager.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Background.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tessivar {
namespace {

const platform::Logger logger = coreLogger("PrivacyManager");

std::string stateName(platform::RecordPermission permission)
{
    switch (permission) {
    case platform::RecordPermission::granted: return "granted";
    case platform::RecordPermission::denied: return "denied";
    case platform::RecordPermission::undetermined: return "undetermined";
    }
    return "unknown";
}

} // namespace

PrivacyManager::PrivacyManager(std::shared_ptr<platform::MicrophonePermission> microphone,
    std::shared_ptr<platform::AccessibilityTrust> accessibility)
    : m_microphone(std::move(microphone))
    , m_accessibility(std::move(accessibility))
{
}

PrivacyManager& PrivacyManager::shared()
{
    static PrivacyManager& manager = []() -> PrivacyManager& {
        static PrivacyManager instance(std::make_shared<platform::PulseMicrophonePermission>(),
            std::make_shared<platform::X11AccessibilityTrust>());
        if (auto* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [] { instance.checkInitialPermissionsSafely(); }, Qt::QueuedConnection);
        return instance;
    }();
    return manager;
}

void PrivacyManager::initialize()
{
    logger.info("🔐 Privacy manager initialized");
}

bool PrivacyManager::hasMicrophonePermission()
{
    return m_microphone->recordPermission() == platform::RecordPermission::granted;
}

bool PrivacyManager::hasAccessibilityPermission()
{
    m_accessibilityPermissionGranted = m_accessibility->isProcessTrusted();
    return m_accessibilityPermissionGranted;
}

void PrivacyManager::checkInitialPermissionsSafely()
{
    // Runs on by itself; it holds only what it shares with the manager.
    readMicrophonePermission(m_microphone, m_microphonePermissionGranted);
    hasAccessibilityPermission();
}

// The sound server may be slow to answer: it is asked in the background.
QCoro::Task<void> PrivacyManager::readMicrophonePermission(
    std::shared_ptr<platform::MicrophonePermission> microphone, std::shared_ptr<std::atomic<bool>> granted)
{
    auto reading = runInBackground([microphone] { return microphone->recordPermission(); });
    *granted = co_await reading == platform::RecordPermission::granted;
}

QCoro::Task<void> PrivacyManager::requestMicrophonePermissionAsync()
{
    auto microphone = m_microphone;
    auto reading = runInBackground([microphone] { return microphone->recordPermission(); });
    const platform::RecordPermission before = co_await reading;
    logger.info("🎤 Current microphone permission before request: " + stateName(before));
    switch (before) {
    case platform::RecordPermission::undetermined: {
        logger.info("🎤 Requesting microphone permission...");
        auto requesting = runInBackground([microphone] { return microphone->requestRecordPermission(); });
        const bool granted = co_await requesting;
        logger.info(std::string("🎤 Microphone permission request completed: ") + (granted ? "true" : "false"));
        break;
    }
    case platform::RecordPermission::granted: logger.info("🎤 Microphone permission already granted"); break;
    case platform::RecordPermission::denied: logger.info("🎤 Microphone permission was previously denied"); break;
    }
    auto rereading = runInBackground([microphone] { return microphone->recordPermission(); });
    const bool granted = co_await rereading == platform::RecordPermission::granted;
    *m_microphonePermissionGranted = granted;
    logger.info(std::string("🎤 Final microphone permission status: ") + (granted ? "true" : "false"));
}

} // namespace tessivar
