#include "TessivarCore/Services/SystemPreferencesHelper.h"

namespace tessivar {
namespace {

platform::SettingsPane settingsPaneOf(SystemPreferencesHelper::PreferencePane pane)
{
    switch (pane) {
    case SystemPreferencesHelper::PreferencePane::accessibilityPrivacy:
        return platform::SettingsPane::accessibilityPrivacy;
    case SystemPreferencesHelper::PreferencePane::microphonePrivacy: return platform::SettingsPane::microphonePrivacy;
    case SystemPreferencesHelper::PreferencePane::generalPrivacy: return platform::SettingsPane::generalPrivacy;
    }
    return platform::SettingsPane::generalPrivacy;
}

} // namespace

bool SystemPreferencesHelper::open(PreferencePane pane, platform::SettingsLinks& links)
{
    // The reason of a failure is not logged: the false answer, the callback and
    // the notification report it.
    return static_cast<bool>(links.open(settingsPaneOf(pane)));
}

void SystemPreferencesHelper::openWithFeedback(PreferencePane pane, const std::function<void()>& onSuccess,
    const std::function<void()>& onFailure, platform::SettingsLinks& links)
{
    if (open(pane, links)) {
        if (onSuccess)
            onSuccess();
        return;
    }
    if (onFailure)
        onFailure();
    emit notifications().systemPreferenceOpenFailed(pane);
}

SystemPreferencesHelper& SystemPreferencesHelper::notifications()
{
    static SystemPreferencesHelper helper;
    return helper;
}

platform::SettingsLinks& SystemPreferencesHelper::desktopSettings()
{
    static platform::DesktopSettingsLinks links;
    return links;
}

void SystemSettingsHelper::openAppleIntelligenceSettings(platform::SettingsLinks& links)
{
    links.open(platform::SettingsPane::onDeviceModel);
}

void SystemSettingsHelper::openSoftwareUpdate(platform::SettingsLinks& links)
{
    links.open(platform::SettingsPane::softwareUpdate);
}

} // namespace tessivar
