// The single source of truth for the two permissions dictation needs: recording
// from the microphone, and driving other applications with synthetic keys to paste
// into them. It reads them from the desktop, asks for them, opens the desktop's
// settings, and keeps the accessibility status fresh while the user is away there.
// Everything runs on the main thread.
#pragma once

// The code generator of QObject cannot parse the standard library's concepts.
#ifndef Q_MOC_RUN
#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/MicrophonePermission.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/State/PermissionStatus.h"

#include <QCoroTask>
#endif
#include <QObject>

#include <memory>

namespace tessivar {

class PermissionManager : public QObject {
    Q_OBJECT
public:
    // The services must outlive the manager. The manager follows the application's
    // activation when a QGuiApplication runs.
    PermissionManager(std::shared_ptr<platform::MicrophonePermission> microphone,
        platform::AccessibilityTrust& accessibility, platform::SettingsLinks& settings, Clock& clock);
    ~PermissionManager() override;

    Published<PermissionStatus> microphoneStatus { PermissionStatus::notDetermined };
    Published<PermissionStatus> accessibilityStatus { PermissionStatus::notDetermined };

    bool hasMicrophonePermission() const { return microphoneStatus.get() == PermissionStatus::authorized; }
    bool hasAccessibilityPermission() const { return accessibilityStatus.get() == PermissionStatus::authorized; }
    // What keeps the paste from typing, as the desktop tells it; empty when nothing does.
    std::string accessibilityProblem() const { return m_accessibility.missing(); }
    // Only the microphone is critical: without accessibility the text is still delivered.
    bool criticalPermissionsGranted() const { return hasMicrophonePermission(); }
    bool allPermissionsGranted() const { return hasMicrophonePermission() && hasAccessibilityPermission(); }

    void cleanup();
    QCoro::Task<void> requestMicrophonePermission();
    QCoro::Task<void> requestAccessibilityPermission();
    void openAccessibilitySettings();
    QCoro::Task<void> checkPermissions();
    QCoro::Task<void> checkAccessibilityPermissionOnly();

    // What the activation observer does when the application comes to the front.
    void applicationDidBecomeActive();

private:
    static PermissionStatus statusOf(platform::RecordPermission permission);
    PermissionStatus accessibilityTrustStatus();
    QCoro::Task<void> schedulePermissionRefresh();

    std::shared_ptr<platform::MicrophonePermission> m_microphone;
    platform::AccessibilityTrust& m_accessibility;
    platform::SettingsLinks& m_settings;
    Clock& m_clock;
    QMetaObject::Connection m_notificationObserver;
};

} // namespace tessivar
