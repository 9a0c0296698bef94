#include "Platform/Desktop/DesktopServices.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/CommandShortcut.h"
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/PortalGlobalShortcut.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "Platform/Desktop/XTestKeyInjector.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

void log(const std::string& line)
{
    writeLog(LogLevel::info, "com.tessivar.core", "DesktopServices", line);
}

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::shared_ptr<GlobalShortcut> waylandShortcut()
{
    if (PortalGlobalShortcut::isOffered()) {
        log("The shortcut goes through the desktop portal");
        return std::make_shared<PortalGlobalShortcut>();
    }
    log(std::string("The desktop binds no shortcut for programs; bind \u201c") + CommandShortcut::command
        + "\u201d in its keyboard settings");
    return std::make_shared<CommandShortcut>();
}

} // namespace

DesktopSessionKind desktopSessionKind()
{
    const std::string_view type = environment("XDG_SESSION_TYPE");
    if (type == "wayland")
        return DesktopSessionKind::wayland;
    if (type == "x11")
        return DesktopSessionKind::x11;
    return !environment("WAYLAND_DISPLAY").empty() && environment("DISPLAY").empty() ? DesktopSessionKind::wayland
                                                                                      : DesktopSessionKind::x11;
}

std::shared_ptr<GlobalShortcut> makeDesktopShortcut()
{
    if (desktopSessionKind() == DesktopSessionKind::wayland)
        return waylandShortcut();
    return std::make_shared<X11GlobalShortcut>();
}

std::shared_ptr<KeyInjector> makeDesktopKeyInjector()
{
    return std::make_shared<XTestKeyInjector>();
}

std::shared_ptr<Workspace> makeDesktopWorkspace()
{
    return std::make_shared<EwmhWorkspace>();
}

Pasteboard& desktopPasteboard()
{
    static QtPasteboard pasteboard;
    return pasteboard;
}

AccessibilityTrust& desktopAccessibilityTrust()
{
    static X11AccessibilityTrust trust;
    return trust;
}

} // namespace platform
