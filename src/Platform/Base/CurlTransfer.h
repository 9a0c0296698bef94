// One HTTP exchange over libcurl, without following redirects: the session
// drives a chain of these. Private to the URL session.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "Platform/Base/URLInterceptor.h"
#include "Platform/Base/URLRequest.h"
#include "Platform/Base/URLSession.h"

namespace platform {

class CurlTransfer {
public:
    struct Outcome {
        // Set when the server redirected: the absolute address to go on with.
        // The sink has then seen nothing of this exchange.
        std::optional<std::string> redirectURL;
    };

    // Performs the request; the sink sees the final response and its body.
    // Throws URLError, or whatever the sink threw.
    static Outcome perform(const URLRequest& request, const std::optional<ProxySettings>& proxy, ResponseSink& sink,
        const std::stop_token& stop);
};

} // namespace platform
