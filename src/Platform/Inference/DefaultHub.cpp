/*
 * Answers hub requests for one publisher's repositories from a table of published files. A caller
 * asks answers() first; respond() then parses the path, finds the table entry and sends a folder
 * listing or a file. A file is either a generated manifest, an upstream file streamed through a
 * checking sink, or a conversion of upstream files that is built in memory. Conversions are kept
 * in m_converted under m_conversionMutex and serve both downloads and listings, which need their
 * sizes.
 */
#include "Platform/Inference/DefaultHub.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/Logger.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"
#include "Platform/Inference/FileConversions.h"

namespace platform {
namespace {

const Logger logger("com.tessivar.platform", "DefaultHub");

// An upstream answer that is not a success, passed on to the caller as it came.
struct UpstreamStatus {
    // This type does not derive from std::exception, so a handler for that class lets it pass;
    // convertedBytes therefore has a separate handler for it.
    int statusCode;
};

// The URL must begin with the origin, which answers() has checked. What follows it is cut at the
// query or fragment: "/a/b?x=1" becomes "/a/b".
std::string pathOf(const std::string& url, const std::string& origin)
{
    std::string path = url.substr(origin.size());
    return path.substr(0, path.find_first_of("?#"));
}

// What a request path asks for: "/api/models/{owner}/{name}/tree/main[/{folder}]"
// lists a folder, "/{owner}/{name}/resolve/main/{path}" fetches a file.
struct HubAddress {
    enum class Kind { listing, file, unknown };
    Kind kind = Kind::unknown;
    std::string repository;
    std::string path; // the folder of a listing ("" for the root) or the file
};

// Splits off the owner and name, then judges the rest: "/api/models/o/n/tree/main/a/b" is a
// listing of folder "a/b" in "o/n", and "/o/n/resolve/main/c.bin" is the file "c.bin". Other forms
// keep the kind unknown, which respond() answers with 404. The path must not be empty, because its
// leading slash is removed unchecked.
HubAddress parseAddress(std::string_view path)
{
    constexpr std::string_view listingPrefix = "/api/models/";
    const bool isListing = path.starts_with(listingPrefix);
    path.remove_prefix(isListing ? listingPrefix.size() : 1);
    const size_t ownerEnd = path.find('/');
    // A missing first slash is carried on as npos, so one test below covers both a missing owner
    // and a missing name.
    const size_t nameEnd = ownerEnd == std::string_view::npos ? ownerEnd : path.find('/', ownerEnd + 1);
    if (nameEnd == std::string_view::npos)
        return {};
    HubAddress address { HubAddress::Kind::unknown, std::string(path.substr(0, nameEnd)), {} };
    const std::string_view rest = path.substr(nameEnd);
    constexpr std::string_view treePrefix = "/tree/main";
    constexpr std::string_view resolvePrefix = "/resolve/main/";
    if (isListing && (rest == treePrefix || rest.starts_with("/tree/main/"))) {
        address.kind = HubAddress::Kind::listing;
        // For the bare "/tree/main" the position after the slash would be 11 in a text of 10
        // characters, and substr would throw; the minimum makes it an empty folder, the root.
        address.path = std::string(rest.substr(std::min(rest.size(), treePrefix.size() + 1)));
    } else if (!isListing && rest.starts_with(resolvePrefix)) {
        address.kind = HubAddress::Kind::file;
        address.path = std::string(rest.substr(resolvePrefix.size()));
    }
    return address;
}

// Sends a complete answer at once: the response, then the body in one piece. An empty body is
// announced with length 0 and receiveBody is not called.
void respondWithBytes(
    const URLRequest& request, int status, std::string_view mimeType, std::string_view bytes, ResponseSink& sink)
{
    URLResponse response { .url = request.url,
        .statusCode = status,
        .headers = { { "content-type", std::string(mimeType) }, { "content-length", std::to_string(bytes.size()) } },
        .mimeType = std::string(mimeType),
        .expectedContentLength = bytes.size() };
    sink.receiveResponse(response);
    if (!bytes.empty())
        sink.receiveBody(bytes);
}

// The body is the same for whatever status is given, so an upstream failure reaches the client
// with its own status code but without the upstream's text.
void respondNotFound(const URLRequest& request, ResponseSink& sink, int status = 404)
{
    respondWithBytes(request, status, "application/json", R"({"error":"Repository not found"})", sink);
}

// Passes an upstream body on, counting and digesting it; throws as soon as it
// grows past its size, and at the end when size or digest differ. A partial
// answer to a range request goes on as one: only its size can be checked
// here, and the caller checks the digest of the whole file it continues.
class CheckingSink final : public ResponseSink {
public:
    CheckingSink(const URLRequest& request, const UpstreamFile& file, std::string upstreamURL, ResponseSink& client)
        : m_request(request)
        , m_file(file)
        , m_upstreamURL(std::move(upstreamURL))
        , m_client(client)
    {
    }

    // A failed upstream answer is replied to in full here, and its body is dropped later.
    // Otherwise the client gets a response built from the table entry, not the upstream headers.
    // m_start has to be set before that, because the length and status depend on it.
    void receiveResponse(const URLResponse& upstream) override
    {
        m_succeeded = upstream.isSuccess();
        if (!m_succeeded) {
            respondNotFound(m_request, m_client, upstream.statusCode);
            return;
        }
        if (upstream.statusCode == 206)
            m_start = partialStart(upstream);
        m_client.receiveResponse(clientResponse());
    }

    void receiveBody(std::string_view bytes) override
    {
        if (!m_succeeded)
            return;
        m_received += bytes.size();
        // Checked before the bytes go on, so the client never receives more than was announced.
        // For a file of 1000 bytes continued at 400, the limit is 600.
        if (m_received > length())
            fail(fmt::format("sent more than the {} bytes of {}", m_file.size, m_file.path));
        // A digest over only the tail could not match that of the whole file, so a continued file
        // is not digested.
        if (m_start == 0)
            m_digest.update(bytes);
        m_client.receiveBody(bytes);
    }

    // Must be called after the stream has ended, since a body that is too short shows only then.
    // The client already has the bytes by that time, so the exception is what tells the caller not
    // to keep them.
    void finish()
    {
        if (!m_succeeded)
            return;
        if (m_received != length())
            fail(fmt::format("sent {} bytes of {}, expected {}", m_start + m_received, m_file.path, m_file.size));
        if (m_start > 0)
            return;
        const std::string digest = m_digest.finish();
        if (m_file.sha256 && digest != *m_file.sha256)
            fail(fmt::format("sent {} with SHA-256 {}, expected {}", m_file.path, digest, *m_file.sha256));
    }

private:
    // Cannot wrap below zero, because partialStart refuses a start at or past the size.
    std::uint64_t length() const { return m_file.size - m_start; }

    // A range that starts at 0 is accepted and leaves m_start at 0, so the answer is then handled
    // as a whole file: status 200, full length and a digest check.
    std::uint64_t partialStart(const URLResponse& upstream) const
    {
        const auto start = upstream.rangeStart();
        if (!start || *start >= m_file.size)
            fail(fmt::format("answered a range of {} that the file does not have", m_file.path));
        return *start;
    }

    URLResponse clientResponse() const
    {
        URLResponse response { .url = m_request.url,
            .statusCode = m_start > 0 ? 206 : 200,
            .headers = { { "content-length", std::to_string(length()) } },
            .mimeType = "application/octet-stream",
            .expectedContentLength = length() };
        // The last position is inclusive: a file of 1000 bytes continued at 400 gives "bytes
        // 400-999/1000".
        if (m_start > 0)
            response.headers.emplace_back(
                "content-range", fmt::format("bytes {}-{}/{}", m_start, m_file.size - 1, m_file.size));
        return response;
    }

    [[noreturn]] void fail(const std::string& detail) const
    {
        throw URLError(URLError::Kind::badServerResponse, m_upstreamURL, "the upstream hub " + detail);
    }

    // The request, the file and the client are held by reference and must outlive this sink;
    // streamUpstream keeps it only for the length of one call.
    const URLRequest& m_request;
    const UpstreamFile& m_file;
    std::string m_upstreamURL;
    ResponseSink& m_client;
    bool m_succeeded = false;
    std::uint64_t m_start = 0; // the first byte sent: not 0 for a partial answer
    std::uint64_t m_received = 0;
    Sha256 m_digest;
};

} // namespace

DefaultHub::DefaultHub(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

// An unset and an empty variable both give the default. Trailing slashes go because upstreamURL
// puts its own slash after the base.
std::string DefaultHub::upstreamBaseFromEnvironment()
{
    const char* endpoint = std::getenv("HF_ENDPOINT");
    std::string base = endpoint != nullptr && *endpoint != '\0' ? endpoint : std::string(defaultUpstream);
    while (base.ends_with('/'))
        base.pop_back();
    return base;
}

bool DefaultHub::answers(const URLRequest& request) const
{
    const std::string& origin = m_configuration.origin;
    // The character after the origin must be a slash, or a longer host name that merely begins
    // with the origin would match too.
    if (!request.url.starts_with(origin) || (request.url.size() > origin.size() && request.url[origin.size()] != '/'))
        return false;
    const std::string path = pathOf(request.url, origin);
    // The slashes on both sides make the whole owner name count, not just its beginning.
    const std::string owner = "/" + std::string(publisher) + "/";
    const bool namesPublisher = path.starts_with(owner) || path.starts_with("/api/models" + owner)
        || path.starts_with("/api/datasets" + owner) || path.starts_with("/datasets" + owner);
    // Without an isActive callback the hub is always active; with one, it is asked anew for each
    // request that names the publisher.
    return namesPublisher && (!m_configuration.isActive || m_configuration.isActive());
}

// Expects a request that answers() accepted. Anything that does not lead to a table entry, be it
// an unknown repository, path or kind of address, falls through to the 404 at the end.
void DefaultHub::respond(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw URLError(URLError::Kind::cancelled, request.url);
    const HubAddress address = parseAddress(pathOf(request.url, m_configuration.origin));
    const auto* repository = m_configuration.table.repository(address.repository);
    if (repository && address.kind == HubAddress::Kind::listing)
        return respondWithListing(request, *repository, address.path, sink, stop);
    if (repository && address.kind == HubAddress::Kind::file) {
        if (const auto* file = m_configuration.table.file(address.repository, address.path))
            return respondWithFile(request, *file, sink, stop);
    }
    respondNotFound(request, sink);
}

// Lists only the direct children of the folder. For folder "a", the file "a/b/c.bin" leaves
// "b/c.bin", so it adds the directory "a/b", once however many files lie below it.
void DefaultHub::respondWithListing(const URLRequest& request, const PublishedRepository& repository,
    const std::string& folder, ResponseSink& sink, const std::stop_token& stop)
{
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    std::vector<std::string> folders;
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (const auto& file : repository.files) {
        if (!file.path.starts_with(prefix))
            continue;
        const std::string below = file.path.substr(prefix.size());
        if (const size_t slash = below.find('/'); slash != std::string::npos) {
            const std::string child = prefix + below.substr(0, slash);
            if (std::find(folders.begin(), folders.end(), child) == folders.end()) {
                folders.push_back(child);
                entries.push_back({ { "type", "directory" }, { "path", child }, { "size", 0 } });
            }
            continue;
        }
        // For a converted file this runs the conversion if it is not cached yet, so a listing may
        // fetch from upstream and fail with its error.
        nlohmann::ordered_json entry { { "type", "file" }, { "path", file.path },
            { "size", publishedSize(file, stop) } };
        if (const auto* upstream = std::get_if<UpstreamFile>(&file.source); upstream && upstream->sha256)
            entry["lfs"] = { { "size", upstream->size }, { "sha256", *upstream->sha256 } };
        entries.push_back(std::move(entry));
    }
    // Folders exist only through their files, so one without entries is unknown. An empty root is
    // still a valid listing.
    if (entries.empty() && !folder.empty())
        return respondNotFound(request, sink);
    respondWithBytes(request, 200, "application/json", entries.dump(), sink);
}

void DefaultHub::respondWithFile(
    const URLRequest& request, const PublishedFile& file, ResponseSink& sink, const std::stop_token& stop)
{
    if (const auto* manifest = std::get_if<GeneratedManifest>(&file.source))
        return respondWithBytes(request, 200, "application/octet-stream", manifestBytes(*manifest), sink);
    if (const auto* upstream = std::get_if<UpstreamFile>(&file.source))
        return streamUpstream(request, *upstream, sink, stop);
    // convertedBytes runs before the sink is given anything, so a failed upstream status can still
    // become the status of this answer.
    try {
        respondWithBytes(request, 200, "application/json", convertedBytes(file, stop), sink);
    } catch (const UpstreamStatus& status) {
        respondNotFound(request, sink, status.statusCode);
    }
}

void DefaultHub::streamUpstream(
    const URLRequest& request, const UpstreamFile& file, ResponseSink& sink, const std::stop_token& stop)
{
    const std::string url = upstreamURL(file);
    logger.info(fmt::format("Streaming {} from {}", file.path, url));
    CheckingSink checking(request, file, url, sink);
    // A caller that continues a file asks for the rest only; the upstream hub may send it, or the whole file.
    HttpHeaders headers;
    // Range is the only header passed on; the rest of the client's headers stay here.
    if (auto range = headerValue(request.headers, "Range"))
        headers.emplace_back("Range", std::move(*range));
    m_configuration.upstream->stream({ .url = url, .headers = headers, .timeout = request.timeout }, checking, stop);
    checking.finish();
}

// Gives the exact number of bytes that respondWithFile would send, which for a manifest or a
// conversion means producing them.
std::uint64_t DefaultHub::publishedSize(const PublishedFile& file, const std::stop_token& stop)
{
    if (const auto* manifest = std::get_if<GeneratedManifest>(&file.source))
        return manifestBytes(*manifest).size();
    if (const auto* upstream = std::get_if<UpstreamFile>(&file.source))
        return upstream->size;
    try {
        return convertedBytes(file, stop).size();
    } catch (const UpstreamStatus& status) {
        // A listing has no handler for UpstreamStatus, so it becomes a URLError here. The first
        // input exists, because the status can only come from fetching an input.
        throw URLError::badStatus(upstreamURL(std::get<ConvertedFile>(file.source).inputs[0]), status.statusCode);
    }
}

// The lock is held through fetching and converting, so simultaneous requests do not convert a file
// twice, though other conversions wait as well. The returned reference is used after the lock is
// released, so entries must not be removed or replaced.
const std::string& DefaultHub::convertedBytes(const PublishedFile& file, const std::stop_token& stop)
{
    const auto& converted = std::get<ConvertedFile>(file.source);
    std::lock_guard lock(m_conversionMutex);
    // The key contains the address of the table entry, so it holds only while the table keeps its
    // entries in place.
    const std::string key = fmt::format("{}:{}", static_cast<const void*>(&file), file.path);
    if (auto found = m_converted.find(key); found != m_converted.end())
        return found->second;
    std::string bytes;
    try {
        std::vector<std::string> inputs;
        for (const auto& input : converted.inputs)
            inputs.push_back(fetchUpstream(input, stop));
        bytes = FileConversions::convert(converted.conversion, inputs);
    } catch (const std::exception& error) {
        // The lexicon has one source only; without it espeak-ng does the rest.
        const auto* urlError = dynamic_cast<const URLError*>(&error);
        // Other conversions have no substitute. A cancellation must be thrown on even for the
        // lexicon, or the built-in one would be cached merely because a caller stopped.
        if (converted.conversion != ConvertedFile::Conversion::pronunciationLexicon || stop.stop_requested()
            || (urlError && urlError->kind() == URLError::Kind::cancelled))
            throw;
        logger.error(fmt::format("Serving the built-in lexicon for {}: {}", file.path, error.what()));
        bytes = FileConversions::builtInLexicon();
    } catch (const UpstreamStatus& status) {
        if (converted.conversion != ConvertedFile::Conversion::pronunciationLexicon)
            throw;
        logger.error(
            fmt::format("Serving the built-in lexicon for {}: upstream status {}", file.path, status.statusCode));
        bytes = FileConversions::builtInLexicon();
    }
    // The built-in lexicon is kept like a real result, so upstream is not asked again for it. An
    // error that was thrown on leaves no entry, and the next request tries afresh.
    return m_converted.emplace(key, std::move(bytes)).first->second;
}

std::string DefaultHub::fetchUpstream(const UpstreamFile& file, const std::stop_token& stop)
{
    const std::string url = upstreamURL(file);
    logger.info(fmt::format("Fetching {} from {}", file.path, url));
    auto result = m_configuration.upstream->data({ .url = url }, stop);
    // Tested before the size, so that an error page is reported by its status and not as a file of
    // the wrong length.
    if (!result.response.isSuccess())
        throw UpstreamStatus { result.response.statusCode };
    if (result.body.size() != file.size)
        throw URLError(URLError::Kind::badServerResponse, url,
            fmt::format("the upstream hub sent {} bytes of {}, expected {}", result.body.size(), file.path, file.size));
    if (file.sha256 && Sha256::of(result.body) != *file.sha256)
        throw URLError(URLError::Kind::badServerResponse, url,
            fmt::format("the upstream hub sent {} with another SHA-256 than pinned", file.path));
    return std::move(result.body);
}

// Clients ask for "main", but upstream is asked for the revision in the table entry. A dataset
// "o/n" at revision "r" gives the base followed by "/datasets/o/n/resolve/r/" and the path.
std::string DefaultHub::upstreamURL(const UpstreamFile& file) const
{
    const std::string_view kind = file.kind == UpstreamFile::Kind::dataset ? "/datasets" : "";
    return fmt::format(
        "{}{}/{}/resolve/{}/{}", m_configuration.upstreamBase, kind, file.repository, file.revision, file.path);
}

} // namespace platform
