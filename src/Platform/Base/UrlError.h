// The error of a URL load: what kind of failure it was, on which address, and
// a sentence for people. Transport failures, cancellations and answers that a
// caller refuses are all reported as this type.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class UrlError : public std::runtime_error {
public:
    enum class Kind {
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

    UrlError(Kind kind, std::string url, std::string_view detail = {});

    Kind kind() const { return m_kind; }
    const std::string& url() const { return m_url; }

    // The fixed sentence of each kind, without address or detail.
    static std::string_view sentence(Kind kind);

private:
    Kind m_kind;
    std::string m_url;
};

} // namespace platform
