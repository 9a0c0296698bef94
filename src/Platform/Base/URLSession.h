// Loads URLs over HTTP(S) with libcurl: blocking calls that a stop token
// cancels at once, redirects followed by the session itself (an Authorization
// header never follows a redirect to another host), a proxy per scheme, a time
// limit on silence, and bodies either kept in memory or streamed to a file
// through a small buffer with their SHA-256 computed on the way. A file that
// holds the first part of a body can be continued with a range request.
//
// Thread safety: one session serves any number of threads at once; each call
// uses its own connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Platform/Base/URLInterceptor.h"
#include "Platform/Base/URLRequest.h"

namespace platform {

struct ProxyServer {
    std::string host;
    int port = 0;
};

// The proxies of a session, one per scheme of the requested address.
struct ProxySettings {
    std::optional<ProxyServer> https;
    std::optional<ProxyServer> http;
};

struct DataResult {
    URLResponse response;
    std::string body;
};

struct DownloadResult {
    URLResponse response;
    std::uint64_t byteCount = 0; // in the file; 0 when the status was not a success
    std::string sha256; // of the bytes in the file
    std::uint64_t resumedFrom = 0; // bytes that were in the file before and were kept
};

// Called with the fraction received, from 0 to 1, when the length is known.
using ProgressHandler = std::function<void(double fraction)>;

class URLSession {
public:
    static constexpr int maximumRedirects = 10;

    struct Configuration {
        std::optional<ProxySettings> proxy; // none: connect directly, whatever the environment says
        std::shared_ptr<URLInterceptor> interceptor;
    };

    explicit URLSession(Configuration configuration = {});

    // GET, or POST of the request's body; the whole answer in memory. Throws
    // URLError for transport failures; any status, 404 included, is a result
    // for the caller to judge.
    DataResult data(const URLRequest& request, const std::stop_token& stop = {});

    // GET; a successful body is written to destination (created or truncated)
    // as it arrives. An unsuccessful status creates no file, and a 206 answer,
    // which no request of this call asks for, is refused. Throws URLError,
    // or FileError when the file cannot be written; the file then holds the
    // part of the body that arrived, which the caller removes or continues.
    DownloadResult download(const URLRequest& request, const std::filesystem::path& destination,
        const ProgressHandler& progress = {}, const std::stop_token& stop = {});

    // Continues a file that holds the first bytes of the body: asks for the
    // rest with a range request, appends what a 206 answer brings, and writes
    // the file anew from a 200 answer (a server that ignores ranges). The
    // result's size and digest are the whole file's. Without a file, or with
    // an empty one, this is download(). Throws as download() does, and
    // URLError (badServerResponse) for a 206 answer that does not continue
    // the file where it ends; the file is then left as it was.
    DownloadResult resumeDownload(const URLRequest& request, const std::filesystem::path& destination,
        const ProgressHandler& progress = {}, const std::stop_token& stop = {});

    // GET into a sink of the caller's own: the form the calls above build on.
    void stream(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop = {});

    const Configuration& configuration() const { return m_configuration; }

private:
    Configuration m_configuration;
};

} // namespace platform
