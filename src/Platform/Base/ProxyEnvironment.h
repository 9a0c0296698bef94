// The proxies that the environment names for outgoing HTTP(S): https_proxy
// and http_proxy, each needing a host and an explicit port (no port is
// assumed). A value that lacks either is passed over with a warning that
// leaves out any user name and password; each proxy taken is logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/Logger.h"
#include "Platform/Base/URLSession.h"

namespace platform {

struct ProxyEnvironment {
    // Read afresh on every call; nothing when neither variable gives a proxy.
    // The lines go to the caller's logger.
    static std::optional<ProxySettings> read(const Logger& logger);

    // A proxy value with any user name and password left out, fit for a log line.
    static std::string redacted(std::string_view value);
};

} // namespace platform
