// Opens the desktop's own settings program at the page that matters for a
// permission or a feature. The program is started directly, never through a shell.
#pragma once

namespace platform {

enum class SettingsPane {
    accessibilityPrivacy,
    microphonePrivacy,
    generalPrivacy,
    notifications,
    softwareUpdate,
    sound, // the input device
    onDeviceModel
};

class SettingsLinks {
public:
    virtual ~SettingsLinks() = default;
    // True when a settings program for the pane was started; false when the desktop has none.
    virtual bool open(SettingsPane pane) = 0;
};

// Chooses among the settings programs of the common desktops by $XDG_CURRENT_DESKTOP,
// then by what is installed.
class DesktopSettingsLinks final : public SettingsLinks {
public:
    bool open(SettingsPane pane) override;
};

} // namespace platform
