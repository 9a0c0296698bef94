// The desktop services of the session the program runs in, chosen once at the
// first use: on a Wayland session the portal's and the compositor's, on X11 the
// X server's. Callers see only the services' own interfaces.
#pragma once

#include "Platform/Desktop/AccessibilityTrust.h"
#include "Platform/Desktop/GlobalShortcut.h"
#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/Workspace.h"

#include <memory>

namespace platform {

enum class DesktopSessionKind { x11, wayland };

// Wayland when the session says so, or when only a Wayland display is named.
DesktopSessionKind desktopSessionKind();

// Each throws DesktopError when the session has nothing that could serve.
std::shared_ptr<GlobalShortcut> makeDesktopShortcut();
std::shared_ptr<KeyInjector> makeDesktopKeyInjector();
std::shared_ptr<Workspace> makeDesktopWorkspace();

// One each for the process, made at the first call.
Pasteboard& desktopPasteboard();
AccessibilityTrust& desktopAccessibilityTrust();

} // namespace platform
