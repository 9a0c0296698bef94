// Opens the desktop's own settings program at the page that matters for a
// permission or a feature. The program is started directly, never through a shell.
#pragma once

#include "Platform/Base/Outcome.h"
#include "Platform/Desktop/DesktopError.h"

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
    // Succeeds when a settings program for the pane was started; otherwise says
    // why (noSettingsProgram): no desktop has a page for the pane, none of the
    // programs that serve it is installed, or none of them could be started.
    virtual Outcome<DesktopError> open(SettingsPane pane) = 0;
};

// Chooses among the settings programs of the common desktops by $XDG_CURRENT_DESKTOP,
// then by what is installed.
class DesktopSettingsLinks final : public SettingsLinks {
public:
    Outcome<DesktopError> open(SettingsPane pane) override;
};

} // namespace platform
