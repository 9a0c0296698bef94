// Checks and requests the microphone and accessibility permissions and remembers
// the last answers. The onboarding and the settings go through the permission
// manager instead; this is the older, self-contained helper of the core.
#pragma once

#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/MicrophonePermission.h"

#include <QCoroTask>

#include <atomic>
#include <memory>

namespace tessivar {

class PrivacyManager {
public:
    PrivacyManager(std::shared_ptr<platform::MicrophonePermission> microphone,
        std::shared_ptr<platform::AccessibilityTrust> accessibility);

    // Created once; its first check runs on the main thread soon after, never prompting.
    static PrivacyManager& shared();

    void initialize();
    // Asks the desktop now; may wait for the sound server, so call it off the main thread.
    bool hasMicrophonePermission();
    bool hasAccessibilityPermission();
    bool hasAccessibilityPermissionCached() const { return m_accessibilityPermissionGranted; }
    QCoro::Task<void> requestMicrophonePermissionAsync();
    bool microphonePermissionGranted() const { return *m_microphonePermissionGranted; }
    // The initial check that shared() schedules.
    void checkInitialPermissionsSafely();

private:
    static QCoro::Task<void> readMicrophonePermission(
        std::shared_ptr<platform::MicrophonePermission> microphone, std::shared_ptr<std::atomic<bool>> granted);

    std::shared_ptr<platform::MicrophonePermission> m_microphone;
    std::shared_ptr<platform::AccessibilityTrust> m_accessibility;
    // Written from workers while the main thread may read them; shared with the
    // initial check, which may outlive a manager of a test.
    std::shared_ptr<std::atomic<bool>> m_microphonePermissionGranted = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_accessibilityPermissionGranted = false;
};

} // namespace tessivar
