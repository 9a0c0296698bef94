/*
 * Builds the error's full text from its kind and payload before the base class is constructed;
 * message() is static, so it needs no object for that.
 */
#include "TessivarCore/State/TessivarError.h"

namespace tessivar {

TessivarError::TessivarError(Kind kind, std::string payload)
    : KindedError(kind, message(kind, payload), payload)
{
}

std::string TessivarError::message(Kind kind, const std::string& payload)
{
    // For example, networkError with "timeout" gives "Network error: timeout".
    switch (kind) {
    case Kind::permissionDenied: return "Permission denied: " + payload;
    case Kind::networkError: return "Network error: " + payload;
    case Kind::storageError: return "Storage error: " + payload;
    case Kind::routingError: return "Routing error: " + payload;
    case Kind::audioError: return "Audio error: " + payload;
    case Kind::modelDownloadFailure: return "Model download failed: " + payload;
    case Kind::modelIntegrityViolation: return "Model integrity check failed: " + payload;
    case Kind::engineNotAvailable: return "Speech engine is not available";
    case Kind::modelNotFound: return "Speech model not found";
    }
    // Reached only by a value outside the enumeration, since each kind returns above.
    return {};
}

} // namespace tessivar
