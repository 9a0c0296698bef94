/*
 * Fetches one remote asset, either into memory and through a writer, or into a temporary file and
 * through a mover. The status is checked after the transfer and before the writer or mover runs,
 * so a refused answer never reaches the destination. Errors from the session, the writer or the
 * mover pass through unchanged.
 */
#include "Orvanta/Hub/AssetDownloader.h"

#include <fmt/format.h>

#include "Platform/Base/Files.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

void requireSuccess(const platform::URLResponse& response, const std::string& description)
{
    if (!response.isSuccess())
        throw AssetDownloader::Error(description, response.statusCode);
}

} // namespace

// The description goes to the base twice: inside the readable text, and alone as the message that
// description() gives back.
AssetDownloader::Error::Error(std::string description, int statusCode)
    : KindedError(Kind::invalidResponse,
        fmt::format("Unexpected response (status {}) while downloading {}", statusCode, description), description)
    , m_statusCode(statusCode)
{
}

void AssetDownloader::defaultDataWriter(const std::string& bytes, const fs::path& destination)
{
    platform::writeFileAtomically(destination, bytes);
}

void AssetDownloader::defaultFileMover(const fs::path& temporary, const fs::path& destination)
{
    platform::replaceFile(temporary, destination);
}

fs::path AssetDownloader::ensure(
    const Descriptor& descriptor, platform::URLSession& session, const AppLogger& logger, const std::stop_token& stop)
{
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as absent and
    // is downloaded.
    if (descriptor.skipIfExists && fs::exists(descriptor.destinationURL, error))
        return descriptor.destinationURL;
    platform::createDirectories(descriptor.destinationURL.parent_path());
    logger.info("Downloading " + descriptor.description + "\u2026");
    const platform::URLRequest request { .url = descriptor.remoteURL };
    if (const auto* mode = std::get_if<DataMode>(&descriptor.transferMode)) {
        const auto result = session.data(request, stop);
        requireSuccess(result.response, descriptor.description);
        mode->writer(result.body, descriptor.destinationURL);
    } else {
        // The temporary file lies beside the destination, so that the move is one rename.
        const fs::path temporary = platform::temporarySibling(descriptor.destinationURL);
        // Declared before the download starts, so its destructor clears the temporary file on
        // every way out: a failed transfer, a refused status or a mover that throws.
        struct Cleanup {
            fs::path path;
            ~Cleanup() { platform::removeAll(path); }
        } cleanup { temporary };
        const auto result = session.download(request, temporary, {}, stop);
        requireSuccess(result.response, descriptor.description);
        std::get<FileMode>(descriptor.transferMode).mover(temporary, descriptor.destinationURL);
    }
    logger.info("Cached " + descriptor.description + " at " + descriptor.destinationURL.string());
    return descriptor.destinationURL;
}

std::string AssetDownloader::fetchData(const std::string& url, const std::string& description,
    platform::URLSession& session, const AppLogger& logger, const std::stop_token& stop)
{
    logger.debug("Fetching " + description + " from " + url);
    auto result = session.data({ .url = url }, stop);
    requireSuccess(result.response, description);
    // The body is a member of a local, which return would copy without the move.
    return std::move(result.body);
}

} // namespace orvanta
