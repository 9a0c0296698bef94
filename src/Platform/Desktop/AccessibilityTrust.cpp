/*
 * Tries out a key injector anew on each call, so the answer follows the display's present state.
 */
#include "Platform/Desktop/AccessibilityTrust.h"

#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/XTestKeyInjector.h"

namespace platform {

bool X11AccessibilityTrust::isProcessTrusted()
{
    try {
        return XTestKeyInjector().canInjectKeys();
    } catch (const DesktopError&) {
        return false;
    }
}

} // namespace platform
