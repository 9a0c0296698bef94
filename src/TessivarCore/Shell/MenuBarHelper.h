// The popover's way back to the application shell, which the views cannot see:
// each call forwards to the registered controller and does nothing without one.
// Main thread only.
#pragma once

#include <memory>

#include "TessivarCore/Shell/MenuBarPopoverController.h"

namespace tessivar {

class MenuBarHelper {
public:
    MenuBarHelper() = delete;

    // Held weakly: the helper never keeps the controller alive.
    static void setDelegate(std::weak_ptr<MenuBarPopoverController> delegate);
    static std::shared_ptr<MenuBarPopoverController> delegate();

    static void openMenuBar();
    static void closeMenuBar();
    static void openSettings();
    static void openOnboarding();
};

} // namespace tessivar
