// Opens the desktop's settings at a privacy page and tells the caller whether
// that worked. A page that cannot be opened is also announced to whoever listens
// for systemPreferenceOpenFailed.
#pragma once

#include "Platform/Desktop/SettingsLinks.h"

#include <QObject>

#include <functional>

namespace tessivar {

class SystemPreferencesHelper : public QObject {
    Q_OBJECT
public:
    enum class PreferencePane { accessibilityPrivacy, microphonePrivacy, generalPrivacy };
    Q_ENUM(PreferencePane)

    static constexpr auto systemPreferenceOpenFailedName = "SystemPreferenceOpenFailed";

    // True when the pane was opened. The desktop's own settings serve unless others are given.
    static bool open(PreferencePane pane, platform::SettingsLinks& links = desktopSettings());
    static void openWithFeedback(PreferencePane pane, const std::function<void()>& onSuccess,
        const std::function<void()>& onFailure, platform::SettingsLinks& links = desktopSettings());

    // The object that posts systemPreferenceOpenFailed.
    static SystemPreferencesHelper& notifications();
    static platform::SettingsLinks& desktopSettings();

signals:
    void systemPreferenceOpenFailed(tessivar::SystemPreferencesHelper::PreferencePane pane);
};

// The two further settings pages that the personas view opens.
struct SystemSettingsHelper {
    static void openAppleIntelligenceSettings(
        platform::SettingsLinks& links = SystemPreferencesHelper::desktopSettings());
    static void openSoftwareUpdate(platform::SettingsLinks& links = SystemPreferencesHelper::desktopSettings());
};

} // namespace tessivar
