// The one error of the desktop services: which facility is missing or refused,
// with a description fit for a log line or an alert.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class DesktopError : public std::runtime_error {
public:
    enum class Kind {
        noDisplay,
        noSoundServer,
        noInputSource,
        streamFailed,
        noNotificationService,
        requestFailed,
        noKeyring,
    };

    DesktopError(Kind kind, const std::string& description)
        : std::runtime_error(description)
        , m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace platform
