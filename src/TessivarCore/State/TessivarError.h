// The application's general error, with a fixed English message per kind.
// Part of the core's interface; the components throw their own errors.
#pragma once

#include <string>

#include "Platform/Base/KindedError.h"

namespace tessivar {

enum class TessivarErrorKind {
    permissionDenied,
    networkError,
    storageError,
    routingError,
    audioError,
    modelDownloadFailure,
    modelIntegrityViolation,
    engineNotAvailable,
    modelNotFound,
};

class TessivarError : public platform::KindedError<TessivarErrorKind> {
public:
    // The payload is appended to the message unchanged; the last two kinds
    // carry none.
    explicit TessivarError(Kind kind, std::string payload = {});

    const std::string& payload() const { return KindedError::message(); }
    std::string errorDescription() const { return what(); }

    static std::string message(Kind kind, const std::string& payload);
};

} // namespace tessivar
