/*
 * Keeps one process-wide pointer to the current popover controller and forwards popover requests
 * to it. setDelegate() stores the pointer without taking ownership, and the forwarding calls read
 * it through delegate() at the moment of the call, so a controller can come or go between two
 * requests.
 */
#include "TessivarCore/Shell/MenuBarHelper.h"

#include "TessivarCore/Services/Diagnostics.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "MenuBarHelper";

MenuBarPopoverController*& registered()
{
    static MenuBarPopoverController* controller = nullptr;
    return controller;
}

} // namespace

MenuBarPopoverController::~MenuBarPopoverController()
{
    // Only the registered controller clears the pointer: if A was replaced by B, destroying A
    // leaves B registered.
    if (registered() == this)
        registered() = nullptr;
}

MenuBarPopoverController* MenuBarHelper::delegate()
{
    return registered();
}

void MenuBarHelper::setDelegate(MenuBarPopoverController* controller)
{
    registered() = controller;
}

void MenuBarHelper::openMenuBar()
{
    if (auto* controller = delegate()) {
        printDiagnostic(category, "[MenuBarHelper] Opening menu bar via delegate");
        controller->showPopover();
    } else {
        printDiagnostic(category, "[MenuBarHelper] ⚠️ No delegate set, cannot open menu bar");
    }
}

void MenuBarHelper::closeMenuBar()
{
    if (auto* controller = delegate())
        controller->closePopover();
}

void MenuBarHelper::openSettings()
{
    if (auto* controller = delegate())
        controller->openSettingsWindow();
}

void MenuBarHelper::openOnboarding()
{
    if (auto* controller = delegate())
        controller->openOnboardingWindow();
}

void MenuBarHelper::openModelSetup()
{
    if (auto* controller = delegate())
        controller->openModelSetup();
}

} // namespace tessivar
