// The application's general error, with a fixed English message per kind.
// Part of the core's interface; the components throw their own errors.
#pragma once

#include <stdexcept>
#include <string>

namespace tessivar {

class TessivarError : public std::runtime_error {
public:
    enum class Kind {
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

    // The payload is appended to the message unchanged; the last two kinds
    // carry none.
    explicit TessivarError(Kind kind, std::string payload = {});

    Kind kind() const { return m_kind; }
    const std::string& payload() const { return m_payload; }
    std::string errorDescription() const { return what(); }

    static std::string message(Kind kind, const std::string& payload);

private:
    Kind m_kind;
    std::string m_payload;
};

} // namespace tessivar
