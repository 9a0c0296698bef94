// The error of a URL load: what kind of failure it was, on which address, and
// a sentence for people. Transport failures, cancellations and answers that a
// caller refuses are all reported as this type; an answer refused for its
// status keeps the status, so that a caller can tell a refusal (403) from a
// missing file (404) or a busy server (503).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/KindedError.h"

namespace platform {

enum class URLErrorKind {
    badURL,
    unsupportedURL,
    cancelled,
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    networkConnectionLost,
    secureConnectionFailed,
    httpTooManyRedirects,
    badServerResponse,
    cannotDecodeContent,
    unknown,
};

class URLError : public KindedError<URLErrorKind> {
public:
    URLError(Kind kind, std::string url, std::string_view detail = {});
    // badServerResponse for an answer whose status the caller does not take.
    static URLError badStatus(std::string url, int statusCode);

    const std::string& url() const { return m_url; }
    // The status of an answer refused for it; none for every other failure.
    std::optional<int> statusCode() const { return m_statusCode; }

    // The fixed sentence of each kind, without address or detail.
    static std::string_view sentence(Kind kind);

private:
    std::string m_url;
    std::optional<int> m_statusCode;
};

} // namespace platform
