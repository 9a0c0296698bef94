// The popover views' narrow way back to the application shell: static calls
// that forward to the registered MenuBarPopoverController, and do nothing
// while none is registered. The controller is held weakly: it unregisters
// itself when it goes away. Main thread only.
#pragma once

#include "TessivarCore/Shell/MenuBarPopoverController.h"

namespace tessivar {

class MenuBarHelper {
public:
    MenuBarHelper() = delete;

    static MenuBarPopoverController* delegate();
    // Null unregisters.
    static void setDelegate(MenuBarPopoverController* controller);

    // Logs whether it could; the others are silent without a delegate.
    static void openMenuBar();
    static void closeMenuBar();
    static void openSettings();
    static void openOnboarding();
    static void openModelSetup();
};

} // namespace tessivar
