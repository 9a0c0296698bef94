// What the popover's views may ask of the application shell: the popover
// itself and the two windows. The application delegate answers it.
#pragma once

namespace tessivar {

class MenuBarPopoverController {
public:
    virtual ~MenuBarPopoverController() = default;
    virtual void showPopover() = 0;
    virtual void closePopover() = 0;
    virtual void openSettingsWindow() = 0;
    virtual void openOnboardingWindow() = 0;
};

} // namespace tessivar
