// The one error of the desktop services: which facility is missing or refused,
// with a description fit for a log line or an alert.
#pragma once

#include "Platform/Base/KindedError.h"

namespace platform {

enum class DesktopErrorKind {
    noDisplay,
    noSoundServer,
    noInputSource,
    streamFailed,
    noNotificationService,
    requestFailed,
    noKeyring,
    noSecret, // the keyring holds nothing under that service and account
    keysNotSent, // the desktop took no synthetic key event, or a key has no place in the map
    noSuchSound, // the name has no sound, or its sound file is missing
    noSettingsProgram, // no settings program serves the page, or none could be started
};

class DesktopError : public KindedError<DesktopErrorKind> {
public:
    using KindedError::KindedError;
};

} // namespace platform
