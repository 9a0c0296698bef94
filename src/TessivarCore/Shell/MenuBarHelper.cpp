#include "TessivarCore/Shell/MenuBarHelper.h"

#include "TessivarCore/CoreLog.h"

namespace tessivar {
namespace {

std::weak_ptr<MenuBarPopoverController>& registered()
{
    static std::weak_ptr<MenuBarPopoverController> delegate;
    return delegate;
}

} // namespace

void MenuBarHelper::setDelegate(std::weak_ptr<MenuBarPopoverController> delegate)
{
    registered() = std::move(delegate);
}

std::shared_ptr<MenuBarPopoverController> MenuBarHelper::delegate()
{
    return registered().lock();
}

void MenuBarHelper::openMenuBar()
{
    if (auto controller = delegate()) {
        coreLog("MenuBarHelper", "[MenuBarHelper] Opening menu bar via delegate");
        controller->showPopover();
    } else {
        coreLog("MenuBarHelper", "[MenuBarHelper] ⚠️ No delegate set, cannot open menu bar");
    }
}

void MenuBarHelper::closeMenuBar()
{
    if (auto controller = delegate())
        controller->closePopover();
}

void MenuBarHelper::openSettings()
{
    if (auto controller = delegate())
        controller->openSettingsWindow();
}

void MenuBarHelper::openOnboarding()
{
    if (auto controller = delegate())
        controller->openOnboardingWindow();
}

} // namespace tessivar
