// The error of a URL load: what kind of failure it was, on which address, and
// a sentence for people. Transport failures, cancellations and answers that a
// caller refuses are all reported as this type.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Base/KindedError.h"

namespace platform {

enum class UrlErrorKind {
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

class UrlError : public KindedError<UrlErrorKind> {
public:
    UrlError(Kind kind, std::string url, std::string_view detail = {});

    const std::string& url() const { return m_url; }

    // The fixed sentence of each kind, without address or detail.
    static std::string_view sentence(Kind kind);

private:
    std::string m_url;
};

} // namespace platform
