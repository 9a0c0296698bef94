// A hook through which a URL session hands some requests to an answerer inside
// the process instead of the network, and the sink through which any answer,
// from the network or from the hook, reaches the session.
#pragma once

#include <stop_token>
#include <string_view>

#include "Platform/Base/URLRequest.h"

namespace platform {

// Receives one response: its head once, then its body in pieces. May throw to
// abandon the transfer; the session passes the error on.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    virtual void receiveResponse(const URLResponse& response) = 0;
    virtual void receiveBody(std::string_view bytes) = 0;
};

class URLInterceptor {
public:
    virtual ~URLInterceptor() = default;

    // True when this answers the request itself. Called for every request, on
    // the caller's thread; must be cheap and must not block.
    virtual bool answers(const URLRequest& request) const = 0;

    // Answers a request that answers() accepted: calls receiveResponse once,
    // then receiveBody with the body. Throws URLError (cancelled when stop is
    // requested) or the sink's own error.
    virtual void respond(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop) = 0;
};

} // namespace platform
