// One HTTP exchange over libcurl, without following redirects: the session
// drives a chain of these. Private to the URL session.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "Platform/Base/UrlInterceptor.h"
#include "Platform/Base/UrlRequest.h"
#include "Platform/Base/UrlSession.h"

namespace platform {

class CurlTransfer {
public:
    struct Outcome {
        // Set when the server redirected: the absolute address to go on with.
        // The sink has then seen nothing of this exchange.
        std::optional<std::string> redirectUrl;
    };

    // Performs the request; the sink sees the final response and its body.
    // Throws UrlError, or whatever the sink threw.
    static Outcome perform(const UrlRequest& request, const std::optional<ProxySettings>& proxy, ResponseSink& sink,
        const std::stop_token& stop);
};

} // namespace platform
