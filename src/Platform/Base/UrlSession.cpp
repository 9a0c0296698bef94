/*
 * Runs HTTP requests and delivers the answer either in memory or in a file, with a digest and
 * progress. Both ways go through stream(), which pushes the response and then the body into a
 * sink; the caller's method takes the result out of the sink afterwards. An interceptor that
 * claims a request replaces the network entirely. Otherwise stream() follows redirects itself, one
 * transfer per hop. Failures travel as exceptions, so a result is returned only after the stream
 * ended normally.
 */
#include "Platform/Base/UrlSession.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Base/CurlTransfer.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/UrlError.h"

namespace platform {
namespace {

// Bytes gathered before one write to disk: large enough to keep system calls
// few, small enough that a download of any size costs no memory to speak of.
constexpr size_t fileBufferBytes = size_t { 256 } * 1024;

// Keeps the body whatever the status, so callers of data() can read the text of an error answer
// too.
class MemorySink final : public ResponseSink {
public:
    void receiveResponse(const UrlResponse& response) override { result.response = response; }
    void receiveBody(std::string_view bytes) override { result.body.append(bytes); }

    DataResult result;
};

// Writes a successful body to a file through one buffer, digesting it on the
// way. A body of any other status is dropped and creates no file.
class FileSink final : public ResponseSink {
public:
    // The handler is kept by reference and must outlive the sink; download() holds both for the
    // length of the call.
    FileSink(std::filesystem::path destination, const ProgressHandler& progress)
        : m_destination(std::move(destination))
        , m_progress(progress)
    {
        m_buffer.reserve(fileBufferBytes);
    }

    // Closes the file when an exception ends the transfer before finish() has done so.
    ~FileSink() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    void receiveResponse(const UrlResponse& response) override
    {
        m_result.response = response;
        // The descriptor stays -1 for an unsuccessful status, which is how receiveBody() and
        // finish() know that there is no file.
        if (!response.isSuccess())
            return;
        m_descriptor = ::open(m_destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
    }

    void receiveBody(std::string_view bytes) override
    {
        if (m_descriptor < 0)
            return;
        // The digest takes the bytes as they arrive, so it does not depend on where the buffer is
        // flushed.
        m_digest.update(bytes);
        m_result.byteCount += bytes.size();
        m_buffer.append(bytes);
        if (m_buffer.size() >= fileBufferBytes)
            flush();
        reportProgress();
    }

    // Must come after the last body bytes, since up to a buffer of them may still wait in memory.
    // Without a file it returns the response alone, with no digest and no progress call. The
    // result is moved out, so it can be called once.
    DownloadResult finish()
    {
        if (m_descriptor >= 0) {
            flush();
            // The member is cleared before closing, so that the destructor does not close the same
            // number again if this throws.
            const int descriptor = std::exchange(m_descriptor, -1);
            // Some file systems report a failed write at close, so the result counts as complete
            // only after this.
            if (::close(descriptor) != 0)
                throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
            m_result.sha256 = m_digest.finish();
            if (m_progress)
                m_progress(1.0);
        }
        return std::move(m_result);
    }

private:
    void flush()
    {
        std::string_view remaining = m_buffer;
        while (!remaining.empty()) {
            // write() may take fewer bytes than offered, so the loop goes on with the rest; an
            // interrupted call is simply repeated.
            const ssize_t written = ::write(m_descriptor, remaining.data(), remaining.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
            remaining.remove_prefix(static_cast<size_t>(written));
        }
        m_buffer.clear();
    }

    // Reports whole tenths of a percent only, so that a handler is called a
    // thousand times per file at most.
    void reportProgress()
    {
        const auto& expected = m_result.response.expectedContentLength;
        // With an unknown or zero length no share can be computed, and the handler hears just the
        // final 1.0 from finish().
        if (!m_progress || !expected || *expected == 0)
            return;
        // 500 of 3000 bytes give 166, reported as 0.166. The cap covers a body longer than
        // announced.
        const auto permille = std::min<std::uint64_t>(1000, m_result.byteCount * 1000 / *expected);
        // 1000 is held back because the last bytes may still be in the buffer; finish() reports
        // 1.0 once the file is closed.
        if (permille == m_reportedPermille || permille == 1000)
            return;
        m_reportedPermille = permille;
        m_progress(static_cast<double>(permille) / 1000.0);
    }

    std::filesystem::path m_destination;
    const ProgressHandler& m_progress;
    int m_descriptor = -1;
    std::string m_buffer;
    Sha256 m_digest;
    DownloadResult m_result;
    std::uint64_t m_reportedPermille = 0;
};

void removeAuthorization(HttpHeaders& headers)
{
    // Header names ignore case, so "Authorization" and "AUTHORIZATION" both go, as do repeated
    // entries.
    std::erase_if(headers, [](const auto& header) {
        std::string name = header.first;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name == "authorization";
    });
}

} // namespace

UrlSession::UrlSession(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

DataResult UrlSession::data(const UrlRequest& request, const std::stop_token& stop)
{
    MemorySink sink;
    stream(request, sink, stop);
    return std::move(sink.result);
}

DownloadResult UrlSession::download(const UrlRequest& request, const std::filesystem::path& destination,
    const ProgressHandler& progress, const std::stop_token& stop)
{
    FileSink sink(destination, progress);
    stream(request, sink, stop);
    return sink.finish();
}

// Returns once an answer without a redirect has gone to the sink. Errors name the URL first asked
// for, not the hop that failed.
void UrlSession::stream(const UrlRequest& request, ResponseSink& sink, const std::stop_token& stop)
{
    if (m_configuration.interceptor && m_configuration.interceptor->answers(request)) {
        m_configuration.interceptor->respond(request, sink, stop);
        return;
    }
    const auto originalHost = hostOfUrl(request.url);
    if (!originalHost)
        throw UrlError(UrlError::Kind::badURL, request.url);
    // Redirects change this copy, leaving the caller's request intact. A header removed at one hop
    // stays removed for the later ones, even if they lead back to the first host.
    UrlRequest hop = request;
    // The first request counts as redirect 0, so a limit of 5 would allow six transfers before the
    // error below.
    for (int redirects = 0; redirects <= maximumRedirects; ++redirects) {
        auto outcome = CurlTransfer::perform(hop, m_configuration.proxy, sink, stop);
        if (!outcome.redirectUrl)
            return;
        if (!request.followsRedirects)
            throw UrlError(UrlError::Kind::badServerResponse, request.url, "a redirect this request may not follow");
        hop.url = std::move(*outcome.redirectUrl);
        // Credentials are meant for the host they were given for only.
        if (hostOfUrl(hop.url) != originalHost)
            removeAuthorization(hop.headers);
    }
    throw UrlError(UrlError::Kind::httpTooManyRedirects, request.url);
}

} // namespace platform
