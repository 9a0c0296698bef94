/*
 * Brings one hub file to its place on disk. downloadFile first asks isInPlace, then has
 * fetchChecked fill and check a staging file, and renames it over the destination only after that.
 * fillStaging decides from the bytes already staged whether to start, continue or skip the
 * transfer. The staging file is the state shared between calls: the exception type decides whether
 * it stays for the next call or is deleted.
 */
#include "Orvanta/Hub/DownloadUtils.h"

#include <condition_variable>
#include <mutex>

#include <fmt/format.h>

#include "Orvanta/Hub/DownloadError.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

// A file that does not match is fetched once more from its first byte, then refused.
constexpr int transfersOfAFileThatDoesNotMatch = 2;

// Whether a failed transfer leaves its staging file for the next one to
// continue. A cut connection, a timeout, a cancellation and a refusal do; a
// file that does not match, a full disk, an answer that does not continue the
// file and a range beyond the file's end (416) do not.
bool keepsStagingAfter(const std::exception& error)
{
    constexpr int rangeNotSatisfiable = 416;
    const auto* urlError = dynamic_cast<const platform::URLError*>(&error);
    if (!urlError)
        return false;
    // The other kinds, such as a timeout or a cancellation, say nothing against the bytes already
    // staged.
    if (urlError->kind() != platform::URLError::Kind::badServerResponse)
        return true;
    // A 503 keeps the staging file. A 416 does not, since the same range request would be refused
    // again, and neither does an error without a status.
    return urlError->statusCode() && urlError->statusCode() != rangeNotSatisfiable;
}

// What a staging file holds when it is judged without a transfer.
platform::DownloadResult stagedFileResult(const fs::path& staging)
{
    // Built to look like a finished transfer, so that checkStagedFile can judge it like any other.
    // The whole file counts as resumed, because no byte came over the network.
    platform::DownloadResult result;
    result.response.statusCode = 200;
    result.byteCount = platform::fileSize(staging).value_or(0);
    result.sha256 = platform::Sha256::ofFile(staging);
    result.resumedFrom = result.byteCount;
    return result;
}

} // namespace

DownloadUtils::DownloadUtils(Services services)
    : m_services(std::move(services))
{
    // Calling an empty std::function throws, so a caller that clears the field still gets the real
    // wait.
    if (!m_services.sleep)
        m_services.sleep = sleepFor;
}

const AppLogger& DownloadUtils::logger()
{
    static const AppLogger instance("DownloadUtils");
    return instance;
}

void DownloadUtils::sleepFor(std::chrono::duration<double> delay, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is always false, so a spurious wake-up does not end the wait; only the timeout
    // or a stop request does. The mutex is local and guards nothing, but the wait needs a lock.
    wake.wait_for(lock, stop, std::chrono::duration_cast<std::chrono::nanoseconds>(delay), [] { return false; });
    if (stop.stop_requested())
        throw platform::URLError(platform::URLError::Kind::cancelled, {});
}

void DownloadUtils::downloadFile(Repo repo, std::string_view path, const fs::path& destination,
    std::uint64_t expectedSize, DownloadConfig config, const platform::ProgressHandler& progress,
    const std::optional<std::string>& expectedSha256, const std::stop_token& stop)
{
    platform::createDirectories(destination.parent_path());
    // A file that is kept still reports 1.0, so a caller's progress ends the same way with or
    // without a transfer.
    if (isInPlace(destination, expectedSize, expectedSha256, config)) {
        logger().info(fmt::format("File already downloaded: {}", path));
        if (progress)
            progress(1.0);
        return;
    }
    const StagedFile file { std::string(path), ModelRegistry::resolveModel(repo.remotePath(), path),
        destination.string() + ".download", expectedSize, expectedSha256 };
    try {
        // The check must come before the rename: once replaceFile has run, the former destination
        // is gone.
        fetchChecked(file, config, stop);
        platform::replaceFile(file.staging, destination);
    } catch (const std::exception& error) {
        // A DownloadError also lands here and loses its staging file, so the next call starts at
        // byte 0.
        if (!keepsStagingAfter(error))
            platform::removeAll(file.staging);
        logger().error(fmt::format("Download failed: {}", error.what()));
        throw;
    }
    if (progress)
        progress(1.0);
    logger().info(fmt::format("Downloaded {}", path));
}

bool DownloadUtils::isInPlace(const fs::path& destination, std::uint64_t expectedSize,
    const std::optional<std::string>& expectedSha256, DownloadConfig config) const
{
    // A missing file gives an empty optional, which never equals a number, so it is not in place
    // even when the expected size is 0.
    if (platform::fileSize(destination) != expectedSize)
        return false;
    if (config.filesInPlace == DownloadConfig::FilesInPlace::keptBySize)
        return true;
    return expectedSha256 && platform::Sha256::ofFile(destination) == *expectedSha256;
}

void DownloadUtils::fetchChecked(const StagedFile& file, DownloadConfig config, const std::stop_token& stop)
{
    // Only the return and the throws leave this loop. A URLError is not caught here: it goes
    // straight to downloadFile with the staging file untouched, and does not use up the second
    // transfer.
    for (int transfer = 1;; ++transfer) {
        const auto result = fillStaging(file, config, stop);
        try {
            checkStagedFile(file.path, result, file.expectedSize, file.expectedSha256);
            return;
        } catch (const DownloadError& mismatch) {
            // Without this, the next fillStaging would find a full-length file and judge the same
            // wrong bytes again.
            platform::removeAll(file.staging);
            if (transfer == transfersOfAFileThatDoesNotMatch)
                throw;
            logger().warning(fmt::format("{}; fetching it once more from its first byte", mismatch.what()));
        }
    }
}

platform::DownloadResult DownloadUtils::fillStaging(
    const StagedFile& file, DownloadConfig config, const std::stop_token& stop)
{
    // With 1000 bytes expected, 1200 held are deleted and fetched anew, 1000 are judged without a
    // request, and 400 are continued from byte 400. An empty staging file goes through a request
    // even when 0 bytes are expected.
    const std::uint64_t held = platform::fileSize(file.staging).value_or(0);
    if (held > file.expectedSize)
        platform::removeAll(file.staging);
    else if (held == file.expectedSize && held > 0)
        return stagedFileResult(file.staging);
    else if (held > 0)
        logger().info(fmt::format("Continuing {} from byte {}", file.path, held));
    try {
        return performChunkedDownload(file.url, file.staging, config, stop);
    } catch (const platform::URLError& error) {
        // The built-in hub refuses a file that does not match after its last
        // byte: with every byte here and a digest to hold them to, the bytes
        // speak for themselves.
        if (error.kind() == platform::URLError::Kind::cancelled || !file.expectedSha256
            || platform::fileSize(file.staging) != file.expectedSize)
            throw;
        // This does not accept the file; fetchChecked still compares its digest, and a mismatch
        // replaces the URLError with a DownloadError.
        return stagedFileResult(file.staging);
    }
}

platform::DownloadResult DownloadUtils::performChunkedDownload(
    const std::string& url, const fs::path& staging, DownloadConfig config, const std::stop_token& stop)
{
    auto result = m_services.session->resumeDownload(
        { .url = url, .headers = {}, .timeout = config.timeout }, staging, {}, stop);
    const int status = result.response.statusCode;
    // 200 carries the whole file and 206 the requested rest. The status travels in the error,
    // where keepsStagingAfter reads it.
    if (status != 200 && status != 206)
        throw platform::URLError::badStatus(url, status);
    return result;
}

void DownloadUtils::checkStagedFile(std::string_view path, const platform::DownloadResult& result,
    std::uint64_t expectedSize, const std::optional<std::string>& expectedSha256) const
{
    // Size comes first, so a short file is reported as such and not as a digest mismatch.
    if (result.byteCount != expectedSize)
        throw DownloadError(DownloadError::Kind::sizeMismatch, std::string(path),
            fmt::format(
                "Downloaded file size mismatch for {}: got {}, expected {}", path, result.byteCount, expectedSize));
    if (expectedSha256 && result.sha256 != *expectedSha256)
        throw DownloadError(DownloadError::Kind::digestMismatch, std::string(path),
            fmt::format("Downloaded file digest mismatch for {}: got SHA-256 {}, expected {}", path, result.sha256,
                *expectedSha256));
}

platform::ProgressHandler DownloadUtils::createProgressHandler(std::string_view path, std::uint64_t size)
{
    // The empty handler must be tested before it is called, as downloadFile does.
    if (size <= progressLoggingThresholdBytes)
        return {};
    std::string fileName;
    // Takes the last non-empty component, stepping back over trailing slashes: "a/b/" gives an
    // empty piece after the final slash, then "b". A path of slashes alone leaves the name empty.
    for (size_t end = path.size(); end > 0 && fileName.empty();) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        fileName = std::string(path.substr(start, end - start));
        end = slash == std::string_view::npos ? 0 : slash;
    }
    // The name is captured as a string because path is only a view that may not outlive the
    // handler. Steps count from the last logged value: 7% is silent, 13% is logged, and the next
    // line comes at 23% or later.
    return [fileName, lastReported = 0](double fraction) mutable {
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent < lastReported + 10)
            return;
        lastReported = percent;
        logger().info(fmt::format("Progress: {}% of {}", percent, fileName));
    };
}

} // namespace orvanta
