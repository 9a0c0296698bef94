// An HTTP server on 127.0.0.1 that plays a model hub for tests: it lists the
// folders and serves the files of a local folder laid out by repository
// ("owner/name/..."), counts what it is asked, and can misbehave on purpose:
// answer a given status, redirect, cut a connection half way through a file,
// ignore range requests, or stay silent. A range request for a file is
// answered with 206 and the bytes from the range's start, as a hub that
// honours ranges does.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/URLRequest.h"

namespace httplib {
class Server;
}

namespace testing_support {

class LoopbackHubServer {
public:
    struct Request {
        std::string path;
        platform::HttpHeaders headers;
        std::optional<std::string> header(std::string_view name) const;
    };

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        std::optional<std::string> location {};
    };

    // Serves root: "/api/models/{owner}/{name}/tree/main[/{folder}]" lists
    // root/owner/name/folder, and "/{owner}/{name}/resolve/{revision}/{path}"
    // (also under "/datasets") sends root/owner/name/path.
    explicit LoopbackHubServer(std::filesystem::path root);
    ~LoopbackHubServer();
    LoopbackHubServer(const LoopbackHubServer&) = delete;
    LoopbackHubServer& operator=(const LoopbackHubServer&) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string baseURL() const;
    const std::filesystem::path& root() const { return m_root; }

    // Writes a file below the root, making its folders.
    void putFile(const std::string& relativePath, std::string_view bytes) const;

    // Answers this exact path with a fixed answer instead of the folder, as it is, whatever range is asked.
    void answer(const std::string& path, Answer answer);
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Sends the full length in the head, then only this many bytes of the
    // body (counted from the start of a requested range), then closes: in
    // every answer for the path, or in the first few only.
    void cutAfter(const std::string& path, std::uint64_t bytes, std::optional<int> answers = std::nullopt);
    // Answers range requests for the path with 200 and the whole file.
    void ignoreRanges(const std::string& path);
    // Lists the file at this path below the root with large-file details.
    void declareLFS(const std::string& relativePath, std::string sha256);
    // Sends nothing at all for this path until the server stops.
    void staySilent(const std::string& path);

    std::vector<Request> requests() const;
    // Requests whose path contains pathPart, and those whose path is exactly path.
    size_t requestCount(std::string_view pathPart) const;
    size_t exactRequestCount(std::string_view path) const;

private:
    void route();
    void record(const std::string& path, const platform::HttpHeaders& headers);

    std::filesystem::path m_root;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::map<std::string, Answer> m_answers;
    struct Cut {
        std::uint64_t bytes;
        std::optional<int> answersLeft; // none: every answer
    };
    // The body bytes an answer for the path may send from its start; takes one cut answer.
    std::optional<std::uint64_t> takeCut(const std::string& path);

    std::map<std::string, Cut> m_cuts;
    std::vector<std::string> m_rangesIgnored;
    std::map<std::string, std::string> m_lfsDigests;
    std::vector<std::string> m_silentPaths;
};

} // namespace testing_support
