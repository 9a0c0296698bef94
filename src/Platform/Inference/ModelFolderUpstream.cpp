/*
 * Answers model downloads from a local folder. respond() cuts a request's URL down to the path
 * after its revision, lets find() turn that path into a file on disk, and sends the file in
 * pieces, or a 404 with a small JSON body. checkSizes() goes through the same find(), so it judges
 * the file that a later request would get while the folder stays unchanged. Nothing is cached:
 * each lookup asks the disk again.
 */
#include "Platform/Inference/ModelFolderUpstream.h"

#include <algorithm>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/URLError.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Pieces small enough to cost no memory to speak of, large enough to keep the copy quick.
constexpr size_t pieceBytes = size_t { 1024 } * 1024;

// The upstream path of "{base}[/datasets]/{owner}/{name}/resolve/{revision}/{path}".
std::optional<std::string> upstreamPathOf(std::string_view url)
{
    // The revision is taken as one path segment:
    // "model-folder:/owner/name/resolve/main/onnx/model.onnx" gives "onnx/model.onnx". A URL that
    // ends at the revision or at the slash after it names no file and gives nothing.
    constexpr std::string_view resolve = "/resolve/";
    const size_t found = url.find(resolve);
    if (found == std::string_view::npos)
        return std::nullopt;
    const size_t revisionEnd = url.find('/', found + resolve.size());
    if (revisionEnd == std::string_view::npos || revisionEnd + 1 >= url.size())
        return std::nullopt;
    return std::string(url.substr(revisionEnd + 1));
}

bool isFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::vector<fs::path> subfolders(const fs::path& folder)
{
    std::vector<fs::path> found;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code kindError;
        if (entry.is_directory(kindError))
            found.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the same folder win each time when two of them
    // hold a file of one name.
    std::sort(found.begin(), found.end());
    return found;
}

void respondMissing(const URLRequest& request, ResponseSink& sink, const std::string& detail)
{
    const std::string body = nlohmann::json { { "error", detail } }.dump();
    sink.receiveResponse({ .url = request.url,
        .statusCode = 404,
        .headers = { { "content-length", std::to_string(body.size()) } },
        .mimeType = "application/json",
        .expectedContentLength = body.size() });
    sink.receiveBody(body);
}

} // namespace

ModelFolderUpstream::ModelFolderUpstream(fs::path folder)
    : m_folder(std::move(folder))
{
}

std::optional<fs::path> ModelFolderUpstream::find(std::string_view upstreamPath) const
{
    // Must come before the joins below: joining an absolute path would drop m_folder, and ".."
    // would climb out of it.
    if (!isContainedRelativePath(upstreamPath))
        return std::nullopt;
    const fs::path published(upstreamPath);
    if (isFile(m_folder / published))
        return m_folder / published;
    // From here on only the last part counts: "onnx/model.onnx" is sought as "model.onnx", first
    // in the folder, then in its subfolders in sorted order.
    const fs::path name = published.filename();
    if (isFile(m_folder / name))
        return m_folder / name;
    for (const auto& below : subfolders(m_folder)) {
        if (isFile(below / name))
            return below / name;
    }
    return std::nullopt;
}

void ModelFolderUpstream::checkSizes(const std::vector<UpstreamFile>& files) const
{
    std::error_code error;
    if (!fs::is_directory(m_folder, error))
        throw FileError(FileError::Kind::noSuchFile, m_folder, fmt::format("{} is not a folder", m_folder.string()));
    for (const auto& file : files) {
        const auto found = find(file.path);
        const std::string name = fs::path(file.path).filename().string();
        if (!found)
            throw FileError(FileError::Kind::noSuchFile, m_folder / name,
                fmt::format("The folder {} holds no {}", m_folder.string(), name));
        // A size that cannot be read differs from the published number too, so such a file is
        // refused and reported with 0 bytes.
        const auto size = fileSize(*found);
        if (size != file.size)
            throw FileError(FileError::Kind::readCorruptFile, *found,
                fmt::format("{} has {} bytes, but the published {} has {}", found->string(), size.value_or(0), name,
                    file.size));
    }
}

void ModelFolderUpstream::respond(const URLRequest& request, ResponseSink& sink, const std::stop_token& stop)
{
    const auto path = upstreamPathOf(request.url);
    const auto file = path ? find(*path) : std::nullopt;
    if (!file)
        return respondMissing(
            request, sink, fmt::format("{} is not in {}", path.value_or(request.url), m_folder.string()));
    std::ifstream stream(*file, std::ios::binary);
    const std::uint64_t size = fileSize(*file).value_or(0);
    if (!stream)
        throw FileError(FileError::Kind::readFailed, *file, "Could not read " + file->string());
    sink.receiveResponse({ .url = request.url,
        .statusCode = 200,
        .headers = { { "content-length", std::to_string(size) } },
        .mimeType = "application/octet-stream",
        .expectedContentLength = size });
    std::string piece(pieceBytes, '\0');
    // The last read usually falls short and ends the stream, yet gcount() still tells how many
    // bytes came, so they are sent before the loop tests the stream again. A file of 2.5 MiB goes
    // out as two full pieces and a half one; after an exact multiple, the final empty read sends
    // nothing.
    while (stream) {
        if (stop.stop_requested())
            throw URLError(URLError::Kind::cancelled, request.url);
        stream.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (stream.gcount() > 0)
            sink.receiveBody({ piece.data(), static_cast<size_t>(stream.gcount()) });
    }
}

} // namespace platform
