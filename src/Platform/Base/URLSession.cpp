#include "Platform/Base/URLSession.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Base/CurlTransfer.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"

namespace platform {
namespace {

// Bytes gathered before one write to disk: large enough to keep system calls
// few, small enough that a download of any size costs no memory to speak of.
constexpr size_t fileBufferBytes = size_t { 256 } * 1024;

class MemorySink final : public ResponseSink {
public:
    void receiveResponse(const URLResponse& response) override { result.response = response; }
    void receiveBody(std::string_view bytes) override { result.body.append(bytes); }

    DataResult result;
};

// Writes a successful body to a file through one buffer, digesting it on the
// way. A body of any other status is dropped and creates no file. A 206
// answer is taken only as the continuation of the held bytes of the file.
class FileSink final : public ResponseSink {
public:
    FileSink(std::filesystem::path destination, const ProgressHandler& progress, std::uint64_t heldBytes = 0)
        : m_destination(std::move(destination))
        , m_progress(progress)
        , m_heldBytes(heldBytes)
    {
        m_buffer.reserve(fileBufferBytes);
    }

    ~FileSink() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    void receiveResponse(const URLResponse& response) override
    {
        m_result.response = response;
        if (!response.isSuccess())
            return;
        if (response.statusCode == 206)
            return continueFile(response);
        m_descriptor = ::open(m_destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
        m_totalLength = response.expectedContentLength;
    }

    void receiveBody(std::string_view bytes) override
    {
        if (m_descriptor < 0)
            return;
        m_digest.update(bytes);
        m_result.byteCount += bytes.size();
        m_buffer.append(bytes);
        if (m_buffer.size() >= fileBufferBytes)
            flush();
        reportProgress();
    }

    // After a failed transfer: the bytes that did arrive go to the file, so
    // that a later transfer can continue from them. Never throws.
    void keepWhatArrived() noexcept
    {
        if (m_descriptor < 0)
            return;
        try {
            flush();
        } catch (...) {
            // The file holds fewer bytes; a later transfer continues from those.
        }
        ::close(std::exchange(m_descriptor, -1));
    }

    DownloadResult finish()
    {
        if (m_descriptor >= 0) {
            flush();
            const int descriptor = std::exchange(m_descriptor, -1);
            if (::close(descriptor) != 0)
                throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
            m_result.sha256 = m_digest.finish();
            if (m_progress)
                m_progress(1.0);
        }
        return std::move(m_result);
    }

private:
    // Appends to the held bytes, whose digest is taken first.
    void continueFile(const URLResponse& response)
    {
        if (m_heldBytes == 0 || response.rangeStart() != m_heldBytes)
            throw URLError(URLError::Kind::badServerResponse, response.url,
                fmt::format("a partial answer that does not continue the {} bytes held", m_heldBytes));
        m_descriptor = ::open(m_destination.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_descriptor < 0)
            throw FileError::fromSystem({ errno, std::generic_category() }, m_destination, "write", true);
        m_digest.updateFromFile(m_destination, m_heldBytes);
        m_result.byteCount = m_heldBytes;
        m_result.resumedFrom = m_heldBytes;
        if (response.expectedContentLength)
            m_totalLength = m_heldBytes + *response.expectedContentLength;
    }

    void flush()
    {
        std::string_view remaining = m_buffer;
        while (!remaining.empty()) {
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
        if (!m_progress || !m_totalLength || *m_totalLength == 0)
            return;
        const auto permille = std::min<std::uint64_t>(1000, m_result.byteCount * 1000 / *m_totalLength);
        if (permille == m_reportedPermille || permille == 1000)
            return;
        m_reportedPermille = permille;
        m_progress(static_cast<double>(permille) / 1000.0);
    }

    std::filesystem::path m_destination;
    const ProgressHandler& m_progress;
    std::uint64_t m_heldBytes;
    std::optional<std::uint64_t> m_totalLength; // of the whole file, when the answer gives it
    int m_descriptor = -1;
    std::string m_buffer;
    Sha256 m_digest;
    DownloadResult m_result;
    std::uint64_t m_reportedPermille = 0;
};

DownloadResult streamToFile(URLSession& session, const URLRequest& request, FileSink& sink, const std::stop_token& stop)
{
    try {
        session.stream(request, sink, stop);
    } catch (...) {
        sink.keepWhatArrived();
        throw;
    }
    return sink.finish();
}

void removeAuthorization(HttpHeaders& headers)
{
    std::erase_if(headers, [](const auto& header) {
        std::string name = header.first;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name == "authorization";
    });
}

} // namespace

URLSession::URLSession(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

DataResult URLSession::data(const URLRequest& request, const std::stop_token& stop)
{
    MemorySink sink;
    stream(request, sink, stop);
    return std::move(sink.result);
}

DownloadResult URLSession::download(const URLRequest& request, const std::filesystem::path& destination,
    const ProgressHandler& progress, const std::stop_token& stop)
{
    FileSink sink(destination, progress);
    return streamToFile(*this, request, sink, stop);
}

DownloadResult URLSession::resumeDownload(const URLRequest& request, const std::filesystem::path& destination,
    const ProgressHandler& progress, const std::stop_token& stop)
{
    const std::uint64_t held = fileSize(destination).value_or(0);
    if (held == 0)
        return download(request, destination, progress, stop);
    URLRequest ranged = request;
    ranged.headers.emplace_back("Range", fmt::format("bytes={}-", held));
    FileSink sink(destination, progress, held);
    return streamToFile(*this, ranged, sink, stop);
}

void URLSession::stream(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop)
{
    if (m_configuration.interceptor && m_configuration.interceptor->answers(request)) {
        m_configuration.interceptor->respond(request, sink, stop);
        return;
    }
    const auto originalHost = hostOfURL(request.url);
    if (!originalHost)
        throw URLError(URLError::Kind::badURL, request.url);
    URLRequest hop = request;
    for (int redirects = 0; redirects <= maximumRedirects; ++redirects) {
        auto outcome = CurlTransfer::perform(hop, m_configuration.proxy, sink, stop);
        if (!outcome.redirectURL)
            return;
        if (!request.followsRedirects)
            throw URLError(URLError::Kind::badServerResponse, request.url, "a redirect this request may not follow");
        hop.url = std::move(*outcome.redirectURL);
        // Credentials are meant for the host they were given for only.
        if (hostOfURL(hop.url) != originalHost)
            removeAuthorization(hop.headers);
    }
    throw URLError(URLError::Kind::httpTooManyRedirects, request.url);
}

} // namespace platform
