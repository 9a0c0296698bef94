// What the popover's views may ask of the application shell: show or close the
// popover, and bring up the settings or the onboarding window, at its first
// page or at the speech-model page. The application
// delegate implements it and registers itself with MenuBarHelper; the views,
// which cannot see the delegate, go through the helper. Main thread only.
#pragma once

namespace tessivar {

class MenuBarPopoverController {
public:
    // A controller that goes away while registered is unregistered, so the
    // helper never reaches a dead one.
    virtual ~MenuBarPopoverController();

    virtual void showPopover() = 0;
    virtual void closePopover() = 0;
    virtual void openSettingsWindow() = 0;
    virtual void openOnboardingWindow() = 0;
    // The onboarding window on its speech-model page; a shell without one opens it at its start.
    virtual void openModelSetup() { openOnboardingWindow(); }

protected:
    MenuBarPopoverController() = default;
    MenuBarPopoverController(const MenuBarPopoverController&) = default;
    MenuBarPopoverController& operator=(const MenuBarPopoverController&) = default;
};

} // namespace tessivar
