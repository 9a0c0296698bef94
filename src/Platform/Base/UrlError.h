// The error of a URL load: what kind of failure it was, on which address, and
// a sentence for people. Transport failures, cancellations and answers that a
// caller refuses are all reported as this type; an answer refused for its
// status keeps the status, so that a caller can tell a refusal (403) from a
// missing file (404) or a busy server (503).
#pragma once

#include <optional>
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
    // badServerResponse for an answer whose status the caller does not take.
    static UrlError badStatus(std::string url, int statusCode);

    Kind kind() const { return m_kind; }
    const std::string& url() const { return m_url; }
    // The status of an answer refused for it; none for every other failure.
    std::optional<int> statusCode() const { return m_statusCode; }

    // The fixed sentence of each kind, without address or detail.
    static std::string_view sentence(Kind kind);

private:
    Kind m_kind;
    std::string m_url;
    std::optional<int> m_statusCode;
};

} // namespace platform
