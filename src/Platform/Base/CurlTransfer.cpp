/*
 * Runs a single HTTP exchange on a libcurl easy handle, driven by a multi handle, and passes the
 * answer to a sink as it arrives. perform builds an Exchange, which sets the options;
 * runToCompletion then pumps the transfer while the callbacks gather headers, decide at the blank
 * line whether this is a redirect, and hand on the response ahead of the body. Exceptions thrown
 * in a callback are stored and rethrown once libcurl has returned. The request and the sink are
 * held by reference and must outlive the exchange.
 */
#include "Platform/Base/CurlTransfer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "Platform/Base/URLError.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for network activity lasts at most, so that the silence
// limit is checked often enough; a stop request wakes the wait at once.
constexpr std::chrono::milliseconds pollInterval { 100 };

constexpr std::string_view userAgent = "Tessivar/0.1";

void initialiseCurlOnce()
{
    static std::once_flag once;
    // Global initialisation has to come before the first handle, and not every libcurl lets two
    // threads run it at once, so concurrent first transfers wait here for one call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Groups libcurl's codes into the kinds callers tell apart. A code without a case becomes unknown,
// but perform adds libcurl's own text, so the detail is kept.
URLError::Kind kindOfCurlCode(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT: return URLError::Kind::badURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return URLError::Kind::unsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return URLError::Kind::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::Kind::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return URLError::Kind::timedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return URLError::Kind::networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return URLError::Kind::secureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS: return URLError::Kind::httpTooManyRedirects;
    case CURLE_BAD_CONTENT_ENCODING: return URLError::Kind::cannotDecodeContent;
    case CURLE_WEIRD_SERVER_REPLY: return URLError::Kind::badServerResponse;
    default: return URLError::Kind::unknown;
    }
}

bool isRedirectStatus(long status)
{
    // Other 3xx codes, such as 304, give no new address to go to and are delivered as ordinary
    // responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes only A to Z, whatever the locale, so header names come out the same everywhere.
std::string lowerCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return result;
}

// The state of one exchange, shared with libcurl's C callbacks. No exception
// crosses into libcurl: a failure is kept and the transfer aborted.
class Exchange {
public:
    // Configuring gives libcurl the address of this object, so an Exchange must stay where it was
    // built until its transfer is over.
    Exchange(const URLRequest& request, const std::optional<ProxySettings>& proxy, ResponseSink& sink)
        : m_request(request)
        , m_sink(sink)
        , m_easy(curl_easy_init())
        , m_lastActivity(Clock::now())
    {
        if (!m_easy)
            throw URLError(URLError::Kind::unknown, request.url, "libcurl could not start a transfer");
        configure(proxy);
    }

    CURL* handle() const { return m_easy.get(); }
    Clock::time_point lastActivity() const { return m_lastActivity; }
    bool isRedirect() const { return m_isRedirect; }
    // Meant for use outside the callbacks, where an exception can unwind without crossing
    // libcurl's C frames.
    void rethrowCallbackFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // Called once the exchange ended, whether or not a body came.
    void finish()
    {
        // Covers an answer that reached its end without being delivered by a callback. No callback
        // is active here, so what the sink throws goes straight to the caller of perform.
        if (!m_isRedirect && !m_delivered)
            deliverResponse();
    }

    std::optional<std::string> redirectURL() const
    {
        char* location = nullptr;
        // libcurl fills this in because following is switched off, and resolves a relative
        // Location: "/b" becomes a full address on the same host. The text belongs to the handle,
        // hence the copy.
        if (!m_isRedirect || curl_easy_getinfo(m_easy.get(), CURLINFO_REDIRECT_URL, &location) != CURLE_OK
            || location == nullptr)
            return std::nullopt;
        return std::string(location);
    }

private:
    void configure(const std::optional<ProxySettings>& proxy)
    {
        CURL* easy = m_easy.get();
        curl_easy_setopt(easy, CURLOPT_URL, m_request.url.c_str());
        // Keeps libcurl from using signals for timeouts, which would disturb other threads of the
        // process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // An address with another scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which becomes
        // unsupportedURL.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, std::string(userAgent).c_str());
        // timeout serves twice: here as the limit for connecting, and in runToCompletion as the
        // longest silence. totalTimeout caps the whole exchange; to libcurl, zero there means no
        // cap.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_request.timeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_request.totalTimeout.count()));
        if (m_request.body) {
            // The size is given because a body may contain NUL bytes, where libcurl would
            // otherwise stop counting. CURLOPT_POSTFIELDS keeps the pointer without copying, so
            // the body must stay unchanged until the exchange ends; it also turns the request into
            // a POST.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_request.body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_request.body->data());
        }
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyAddress(proxy).c_str());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        for (const auto& [name, value] : m_request.headers)
            m_headerList.reset(curl_slist_append(m_headerList.release(), fmt::format("{}: {}", name, value).c_str()));
        // libcurl refers to this list during the transfer instead of copying it, which is why a
        // member owns it and not a local.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList.get());
    }

    // The proxy for the scheme of this address; an empty text makes libcurl
    // connect directly rather than read the environment on its own.
    std::string proxyAddress(const std::optional<ProxySettings>& proxy) const
    {
        if (!proxy)
            return {};
        // Six characters settle the scheme: "HTTPS:" lowers to a match, "http:/" does not. Both
        // kinds of proxy are themselves spoken to over plain HTTP.
        const bool isHttps = lowerCase(m_request.url.substr(0, 6)) == "https:";
        const auto& server = isHttps ? proxy->https : proxy->http;
        return server ? fmt::format("http://{}:{}", server->host, server->port) : std::string();
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* context)
    {
        auto* self = static_cast<Exchange*>(context);
        return self->guarded([&] { self->receiveHeaderLine(std::string_view(data, size * count)); }, size * count);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* context)
    {
        auto* self = static_cast<Exchange*>(context);
        return self->guarded([&] { self->receiveBody(std::string_view(data, size * count)); }, size * count);
    }

    // Runs one callback step and answers libcurl. Returning length says that all bytes were taken;
    // after an exception the 0 counts as a short write and makes libcurl end the transfer.
    template <typename Step> size_t guarded(Step step, size_t length)
    {
        m_lastActivity = Clock::now();
        try {
            step();
            return length;
        } catch (...) {
            m_failure = std::current_exception();
            return 0;
        }
    }

    void receiveHeaderLine(std::string_view line)
    {
        // A status line opens a new block of headers. Clearing here drops the fields of an earlier
        // block, such as that of an interim answer.
        if (line.starts_with("HTTP/")) {
            m_response.headers.clear();
            return;
        }
        const std::string_view content = trimmed(line);
        if (content.empty()) {
            endOfHeaders();
            return;
        }
        // The first colon splits the line, so a value may contain more: "X-Time: 10:30" is kept as
        // "x-time" and "10:30". Repeated fields stay separate entries, and a line without a colon
        // is dropped.
        const size_t colon = content.find(':');
        if (colon != std::string_view::npos)
            m_response.headers.emplace_back(
                lowerCase(trimmed(content.substr(0, colon))), std::string(trimmed(content.substr(colon + 1))));
    }

    void endOfHeaders()
    {
        long status = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // An interim answer such as 100 Continue comes before the real one, so nothing is decided
        // yet.
        if (status >= 100 && status < 200)
            return;
        // Without a Location header there is nowhere to go on to, so such an answer reaches the
        // sink like any other.
        m_isRedirect = isRedirectStatus(status) && m_response.header("location").has_value();
        if (!m_isRedirect)
            deliverResponse();
    }

    void receiveBody(std::string_view bytes)
    {
        // The page sent along with a redirect is read and dropped; guarded still reports its
        // length, so the transfer runs on to its end.
        if (m_isRedirect)
            return;
        // The sink has to hear of the response before it gets any bytes.
        if (!m_delivered)
            deliverResponse();
        m_sink.receiveBody(bytes);
    }

    void deliverResponse()
    {
        long status = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        char* effectiveURL = nullptr;
        curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &effectiveURL);
        // libcurl reports -1 when the length is unknown, as with a chunked body, and
        // expectedContentLength is then not touched. A length of 0 is a known, empty body.
        curl_off_t length = -1;
        curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        m_response.statusCode = static_cast<int>(status);
        m_response.url = effectiveURL ? effectiveURL : m_request.url;
        if (length >= 0)
            m_response.expectedContentLength = static_cast<std::uint64_t>(length);
        if (auto contentType = m_response.header("content-type"))
            m_response.mimeType = mimeTypeOfContentType(*contentType);
        m_delivered = true;
        m_sink.receiveResponse(m_response);
    }

    const URLRequest& m_request;
    ResponseSink& m_sink;
    std::unique_ptr<CURL, EasyDeleter> m_easy;
    std::unique_ptr<curl_slist, HeaderListDeleter> m_headerList;
    URLResponse m_response;
    // Starts at construction and moves when header or body data arrives; connecting and sending do
    // not move it.
    Clock::time_point m_lastActivity;
    bool m_isRedirect = false;
    bool m_delivered = false;
    std::exception_ptr m_failure;
};

// Runs one exchange to its end on a multi handle, so that a stop request can
// wake the wait at once and the silence limit can be checked.
CURLcode runToCompletion(Exchange& exchange, const URLRequest& request, const std::stop_token& stop)
{
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        throw URLError(URLError::Kind::unknown, request.url, "libcurl could not start a transfer");
    curl_multi_add_handle(multi.get(), exchange.handle());
    // Locals are destroyed in reverse order: the stop callback is unregistered first, waiting out
    // a call in progress, then the easy handle is detached, then the multi handle is freed.
    // Reordering these declarations could let a wake-up reach a freed handle.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach { multi.get(), exchange.handle() };
    // curl_multi_wakeup is the multi function made to be called from another thread. If the stop
    // was requested already, the callback runs right here.
    std::stop_callback wake(stop, [handle = multi.get()] { curl_multi_wakeup(handle); });

    int running = 1;
    while (running > 0) {
        curl_multi_perform(multi.get(), &running);
        // Comes before the next two checks, so that the sink's own exception wins over cancelled
        // and timedOut.
        exchange.rethrowCallbackFailure();
        if (stop.stop_requested())
            throw URLError(URLError::Kind::cancelled, request.url);
        // With a timeout of 30 s, data last seen 30.05 s ago ends the transfer. The wait below
        // lasts at most 100 ms, so silence is noticed soon after the limit.
        if (Clock::now() - exchange.lastActivity() > request.timeout)
            throw URLError(URLError::Kind::timedOut, request.url);
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(pollInterval.count()), nullptr);
    }
    int remaining = 0;
    // That running fell to 0 says only that the transfer ended; whether it worked is in this
    // message.
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &remaining)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_OK;
}

} // namespace

CurlTransfer::Outcome CurlTransfer::perform(const URLRequest& request, const std::optional<ProxySettings>& proxy,
    ResponseSink& sink, const std::stop_token& stop)
{
    initialiseCurlOnce();
    // A request cancelled beforehand opens no connection.
    if (stop.stop_requested())
        throw URLError(URLError::Kind::cancelled, request.url);
    Exchange exchange(request, proxy, sink);
    const CURLcode result = runToCompletion(exchange, request, stop);
    exchange.rethrowCallbackFailure();
    if (result != CURLE_OK)
        throw URLError(kindOfCurlCode(result), request.url, curl_easy_strerror(result));
    if (exchange.isRedirect()) {
        if (auto next = exchange.redirectURL())
            return Outcome { std::move(next) };
        // A Location header came, but libcurl could give no address for it.
        throw URLError(URLError::Kind::badServerResponse, request.url, "a redirect without a usable address");
    }
    exchange.finish();
    return {};
}

} // namespace platform
