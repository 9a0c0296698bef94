/*
 * Turns auto-paste on once, when accessibility is granted, and stores a marker so that a user who
 * later switches it off keeps that choice.
 */
#include "TessivarCore/State/AutoPasteDefault.h"

#include "TessivarCore/State/DefaultsKeys.h"

namespace tessivar {

bool enableAutoPasteOnce(AppState& appState, platform::UserDefaults& defaults, bool accessibilityGranted)
{
    if (!accessibilityGranted || defaults.booleanReading(defaults_keys::autoPasteConfigured))
        return false;
    appState.autoPasteEnabled = true;
    defaults.set(defaults_keys::autoPasteConfigured, true);
    return true;
}

} // namespace tessivar
