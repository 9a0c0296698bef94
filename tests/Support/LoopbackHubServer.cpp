/*
 * Answers GET requests from a folder on disk, with per-path exceptions that a test sets from its
 * own thread. One catch-all handler, run on httplib's threads, records the request, copies the
 * settings for its path under m_mutex, and then tries silence, a fixed answer, a folder listing, a
 * file and finally 404, in that order. The settings, the request log and the cut counters share
 * that mutex, while m_stopping is atomic so that silent handlers can poll it without the lock.
 */
#include "Support/LoopbackHubServer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace testing_support {
namespace fs = std::filesystem;
namespace {

constexpr size_t chunkBytes = 64 * 1024;
constexpr auto startupPollInterval = std::chrono::milliseconds(5);

// Paths in the result are relative to the repository, but lfsDigests is keyed relative to root:
// for root/o/n/sub/a.bin the entry says "sub/a.bin" and the digest is looked up as
// "o/n/sub/a.bin". The caller holds m_mutex, because the map is read here by reference.
nlohmann::json listing(const fs::path& root, const fs::path& repository, const fs::path& folder,
    const std::map<std::string, std::string>& lfsDigests)
{
    nlohmann::json entries = nlohmann::json::array();
    std::vector<fs::directory_entry> children { fs::directory_iterator(folder), fs::directory_iterator() };
    // Directory iteration has no fixed order, so sorting by path keeps the listing the same from
    // run to run.
    std::sort(children.begin(), children.end());
    for (const auto& child : children) {
        const std::string path = fs::relative(child.path(), repository).generic_string();
        if (child.is_directory())
            entries.push_back(nlohmann::json { { "type", "directory" }, { "path", path }, { "size", 0 } });
        else {
            nlohmann::json entry { { "type", "file" }, { "path", path }, { "size", child.file_size() } };
            const auto digest = lfsDigests.find(fs::relative(child.path(), root).generic_string());
            if (digest != lfsDigests.end())
                entry["lfs"] = { { "size", child.file_size() }, { "sha256", digest->second } };
            entries.push_back(entry);
        }
    }
    return entries;
}

// Streams a file from disk in chunks, so that large files cost no memory.
// Offsets are the file's own: a range answer starts at the range's start.
void sendFile(httplib::Response& response, const fs::path& file, std::uint64_t sendLimit)
{
    const auto size = fs::file_size(file);
    // The provider runs after this function has returned, so the stream is shared with the lambda,
    // which keeps it open until the response is done.
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    response.set_content_provider(
        size, "application/octet-stream", [stream, sendLimit](size_t offset, size_t length, httplib::DataSink& sink) {
            // Returning false makes httplib drop the connection after the head has promised the
            // full length. With a limit of 100000, the first call sends 65536 bytes, the second
            // 34464, and the third ends here.
            if (offset >= sendLimit)
                return false;
            std::string chunk(std::min({ length, chunkBytes, sendLimit - offset }), '\0');
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            return sink.write(chunk.data(), static_cast<size_t>(stream->gcount()));
        });
}

} // namespace

std::optional<std::string> LoopbackHubServer::Request::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return std::nullopt;
}

LoopbackHubServer::LoopbackHubServer(fs::path root)
    : m_root(std::move(root))
    , m_server(std::make_unique<httplib::Server>())
{
    // The handler is registered and the port bound before the thread starts, so a failed bind
    // throws while there is no thread to join.
    route();
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback server could not bind a port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Returns to the test once the server is running, so its first request finds a listener.
    while (!m_server->is_running())
        std::this_thread::sleep_for(startupPollInterval);
}

LoopbackHubServer::~LoopbackHubServer()
{
    // Must come before the join: a handler on a silent path leaves its loop only when this flag is
    // set, and the listening thread waits for its handlers.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

std::string LoopbackHubServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackHubServer::putFile(const std::string& relativePath, std::string_view bytes) const
{
    // relativePath must not begin with a slash, since joining an absolute path would discard
    // m_root. An existing file is overwritten.
    const fs::path file = m_root / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void LoopbackHubServer::answer(const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void LoopbackHubServer::redirect(const std::string& path, const std::string& location, int status)
{
    // Takes no lock itself: answer() locks m_mutex, which is not recursive.
    answer(path, Answer { .status = status, .body = {}, .contentType = "text/plain", .location = location });
}

void LoopbackHubServer::cutAfter(const std::string& path, std::uint64_t bytes, std::optional<int> answers)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier cut for the path together with its remaining count.
    m_cuts[path] = { bytes, answers };
}

void LoopbackHubServer::ignoreRanges(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_rangesIgnored.push_back(path);
}

// Expects m_mutex to be held, as it changes the counter. With answers set to 2 the count goes 2,
// 1, 0 and the third request gets nullopt; an absent count never equals 0, so it cuts without end.
std::optional<std::uint64_t> LoopbackHubServer::takeCut(const std::string& path)
{
    const auto found = m_cuts.find(path);
    if (found == m_cuts.end() || found->second.answersLeft == 0)
        return std::nullopt;
    if (found->second.answersLeft)
        --*found->second.answersLeft;
    return found->second.bytes;
}

void LoopbackHubServer::declareLFS(const std::string& relativePath, std::string sha256)
{
    std::lock_guard lock(m_mutex);
    m_lfsDigests[relativePath] = std::move(sha256);
}

void LoopbackHubServer::staySilent(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_silentPaths.push_back(path);
}

std::vector<LoopbackHubServer::Request> LoopbackHubServer::requests() const
{
    // Hands out a copy, because server threads may append to the log while the test reads it.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t LoopbackHubServer::requestCount(std::string_view pathPart) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
        [&](const Request& request) { return request.path.find(pathPart) != std::string::npos; }));
}

size_t LoopbackHubServer::exactRequestCount(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(
        m_requests.begin(), m_requests.end(), [&](const Request& request) { return request.path == path; }));
}

void LoopbackHubServer::record(const std::string& path, const platform::HttpHeaders& headers)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back({ path, headers });
}

void LoopbackHubServer::route()
{
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        platform::HttpHeaders headers(request.headers.begin(), request.headers.end());
        // Recorded before anything else, so that silent, cut and failed requests are counted too.
        record(request.path, headers);
        std::optional<Answer> fixed;
        std::optional<std::uint64_t> cut;
        bool silent = false;
        bool ignoresRanges = false;
        {
            // The settings are copied out and the lock released before any waiting; a silent
            // handler that kept it would block the test's calls and other requests. A cut is used
            // up here even if silence or a fixed answer then handles the request.
            std::lock_guard lock(m_mutex);
            if (auto found = m_answers.find(request.path); found != m_answers.end())
                fixed = found->second;
            cut = takeCut(request.path);
            silent = std::find(m_silentPaths.begin(), m_silentPaths.end(), request.path) != m_silentPaths.end();
            ignoresRanges
                = std::find(m_rangesIgnored.begin(), m_rangesIgnored.end(), request.path) != m_rangesIgnored.end();
        }
        // The server parses the range before this handler runs and answers it
        // afterwards; without its parsed ranges it sends the whole body.
        if (ignoresRanges || fixed)
            const_cast<httplib::Request&>(request).ranges.clear();
        // httplib gives a range without a start, such as "bytes=-500", a negative first value;
        // casting that to unsigned would produce a huge offset, so it counts as 0.
        const std::uint64_t rangeStart = request.ranges.empty() || request.ranges[0].first < 0
            ? 0
            : static_cast<std::uint64_t>(request.ranges[0].first);
        // The limit is a file offset, matching what the provider receives: a range from 100 with a
        // cut of 50 stops at offset 150.
        const std::uint64_t sendLimit = cut ? rangeStart + *cut : UINT64_MAX;
        if (silent) {
            while (!m_stopping)
                std::this_thread::sleep_for(startupPollInterval);
            return;
        }
        if (fixed) {
            response.status = fixed->status;
            if (fixed->location)
                response.set_header("Location", *fixed->location);
            response.set_content(fixed->body, fixed->contentType);
            return;
        }
        // Group 1 is "owner/name" and group 3 the optional folder, which is empty for the
        // repository's top level. The patterns are static so that they are compiled once.
        static const std::regex listingPattern(R"(^/api/models/([^/]+/[^/]+)/tree/main(/(.*))?$)");
        static const std::regex filePattern(R"(^(/datasets)?/([^/]+/[^/]+)/resolve/[^/]+/(.+)$)");
        std::smatch match;
        if (std::regex_match(request.path, match, listingPattern)) {
            const fs::path repository = m_root / match[1].str();
            const fs::path folder = repository / match[3].str();
            if (fs::is_directory(folder)) {
                std::lock_guard lock(m_mutex);
                response.set_content(listing(m_root, repository, folder, m_lfsDigests).dump(), "application/json");
                return;
            }
        } else if (std::regex_match(request.path, match, filePattern)) {
            // "/datasets/o/n/resolve/main/x.bin" maps to root/datasets/o/n/x.bin, and without the
            // prefix to root/o/n/x.bin. The revision has to be present but does not affect which
            // file is sent.
            const fs::path file = m_root / (match[1].matched ? "datasets" : "") / match[2].str() / match[3].str();
            if (fs::is_regular_file(file)) {
                sendFile(response, file, sendLimit);
                return;
            }
        }
        // Also reached when a path fits a pattern but its folder or file does not exist.
        response.status = 404;
        response.set_content(R"({"error":"Entry not found"})", "application/json");
    });
}

} // namespace testing_support
