// Auto-paste is switched on by itself once, the first time accessibility
// access is seen granted; a marker in the user defaults remembers that it
// was, so that a user who turns it off later keeps it off.
#pragma once

#include "Platform/Desktop/UserDefaults.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {

// True when it switched auto-paste on now.
bool enableAutoPasteOnce(AppState& appState, platform::UserDefaults& defaults, bool accessibilityGranted);

} // namespace tessivar
