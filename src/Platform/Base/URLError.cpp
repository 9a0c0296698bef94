/*
 * Builds the message and the fields of a URL failure. The constructor joins the fixed sentence of
 * the kind with the address and a detail, and hands that text to the base class along with the
 * kind. badStatus goes through the same constructor and sets the status code afterwards.
 */
#include "Platform/Base/URLError.h"

#include <fmt/format.h>

namespace platform {
namespace {

std::string describe(URLError::Kind kind, const std::string& url, std::string_view detail)
{
    std::string text(URLError::sentence(kind));
    if (!url.empty())
        text += fmt::format(" ({})", url);
    if (!detail.empty())
        text += fmt::format(": {}", detail);
    return text;
}

} // namespace

// The base class is initialised before m_url, so the message is built while url still holds its
// text; only then is url moved.
URLError::URLError(Kind kind, std::string url, std::string_view detail)
    : KindedError(kind, describe(kind, url, detail))
    , m_url(std::move(url))
{
}

URLError URLError::badStatus(std::string url, int statusCode)
{
    // For 404 the message ends in ": status 404", and the number is also kept apart from the text.
    URLError error(Kind::badServerResponse, std::move(url), fmt::format("status {}", statusCode));
    error.m_statusCode = statusCode;
    return error;
}

std::string_view URLError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::badURL: return "The address is not a valid URL.";
    case Kind::unsupportedURL: return "The address uses a protocol that is not supported.";
    case Kind::cancelled: return "The request was cancelled.";
    case Kind::timedOut: return "The request timed out.";
    case Kind::cannotFindHost: return "A server with the specified host name could not be found.";
    case Kind::cannotConnectToHost: return "Could not connect to the server.";
    case Kind::networkConnectionLost: return "The network connection was lost.";
    case Kind::secureConnectionFailed: return "A secure connection to the server could not be made.";
    case Kind::httpTooManyRedirects: return "The server redirected too many times.";
    case Kind::badServerResponse: return "The server gave a bad response.";
    case Kind::cannotDecodeContent: return "The server's answer could not be decoded.";
    case Kind::unknown: break;
    }
    // Reached by unknown and by a value outside the enumerators.
    return "The request failed.";
}

} // namespace platform
