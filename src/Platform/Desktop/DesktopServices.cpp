#include "Platform/Desktop/DesktopServices.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/CommandShortcut.h"
#include "Platform/Desktop/DataControlPasteboard.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/DesktopLayout.h"
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/ForeignToplevelWorkspace.h"
#include "Platform/Desktop/PortalGlobalShortcut.h"
#include "Platform/Desktop/PortalKeyInjector.h"
#include "Platform/Desktop/PortalPasteboard.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/VirtualKeyboardKeyInjector.h"
#include "Platform/Desktop/X11GlobalShortcut.h"
#include "Platform/Desktop/XTestKeyInjector.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

const Logger logger("com.tessivar.core", "DesktopServices");

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::shared_ptr<GlobalShortcut> waylandShortcut()
{
    if (PortalGlobalShortcut::isOffered()) {
        logger.info("The shortcut goes through the desktop portal");
        return std::make_shared<PortalGlobalShortcut>();
    }
    logger.info(std::string("The desktop binds no shortcut for programs; bind \u201c") + CommandShortcut::command
        + "\u201d in its keyboard settings");
    return std::make_shared<CommandShortcut>();
}

// One grant for the keyboard and the clipboard, shared by their services.
std::shared_ptr<RemoteDesktopSession> remoteDesktop()
{
    static const auto session = RemoteDesktopSession::isOffered() ? std::make_shared<RemoteDesktopSession>() : nullptr;
    return session;
}

// The layout the desktop types the portal's keys in, where the compositor tells it.
std::shared_ptr<const DesktopLayout> desktopLayout()
{
    try {
        return std::make_shared<DesktopLayout>();
    } catch (const DesktopError& error) {
        logger.info(error.what());
        return nullptr;
    }
}

std::shared_ptr<KeyInjector> waylandKeyInjector()
{
    if (auto session = remoteDesktop()) {
        static const auto layout = desktopLayout();
        return std::make_shared<PortalKeyInjector>(session, layout);
    }
    // Terminals paste with keys of their own: the window list tells which one is in front.
    std::shared_ptr<ForeignToplevelWorkspace> windows;
    try {
        windows = std::make_shared<ForeignToplevelWorkspace>();
    } catch (const DesktopError& error) {
        logger.info(error.what());
    }
    auto keys = std::make_shared<VirtualKeyboardKeyInjector>(
        [windows]() { return windows ? windows->frontmostApplicationId() : std::nullopt; });
    if (keys->canInjectKeys())
        return keys;
    // Without a virtual keyboard only XWayland's windows can be reached.
    if (!environment("DISPLAY").empty())
        return std::make_shared<XTestKeyInjector>();
    throw DesktopError(DesktopError::Kind::noDisplay, "The compositor offers no virtual keyboard");
}

std::unique_ptr<Pasteboard> compositorPasteboard()
{
    try {
        return std::make_unique<DataControlPasteboard>();
    } catch (const DesktopError& error) {
        // The toolkit's clipboard: XWayland's, or Wayland's while a window of ours has the focus.
        logger.info(std::string(error.what()) + "; the clipboard goes through the toolkit");
        return std::make_unique<QtPasteboard>();
    }
}

// The portal's clipboard on the keyboard's grant, where both are offered.
std::unique_ptr<Pasteboard> waylandPasteboard()
{
    if (auto session = remoteDesktop(); session && PortalPasteboard::isOffered())
        return std::make_unique<PortalPasteboard>(session, compositorPasteboard());
    return compositorPasteboard();
}

// Trusted when the session's keys can be pressed now.
class SessionAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() override
    {
        try {
            return makeDesktopKeyInjector()->canInjectKeys();
        } catch (const DesktopError&) {
            return false;
        }
    }

    std::string missing() const override
    {
        if (desktopSessionKind() == DesktopSessionKind::x11)
            return {};
        try {
            return makeDesktopKeyInjector()->canInjectKeys() ? ""
                                                             : "The desktop refused Tessivar a keyboard to type with";
        } catch (const DesktopError& error) {
            return std::string("Tessivar cannot type here: ") + error.what();
        }
    }
};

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
    if (desktopSessionKind() == DesktopSessionKind::wayland)
        return waylandKeyInjector();
    return std::make_shared<XTestKeyInjector>();
}

std::shared_ptr<Workspace> makeDesktopWorkspace()
{
    if (desktopSessionKind() == DesktopSessionKind::wayland)
        return std::make_shared<ForeignToplevelWorkspace>();
    return std::make_shared<EwmhWorkspace>();
}

Pasteboard& desktopPasteboard()
{
    static const std::unique_ptr<Pasteboard> pasteboard
        = desktopSessionKind() == DesktopSessionKind::wayland ? waylandPasteboard() : std::make_unique<QtPasteboard>();
    return *pasteboard;
}

AccessibilityTrust& desktopAccessibilityTrust()
{
    static const std::unique_ptr<AccessibilityTrust> trust
        = desktopSessionKind() == DesktopSessionKind::wayland && remoteDesktop()
        ? std::unique_ptr<AccessibilityTrust>(std::make_unique<PortalAccessibilityTrust>(remoteDesktop()))
        : std::make_unique<SessionAccessibilityTrust>();
    return *trust;
}

} // namespace platform
