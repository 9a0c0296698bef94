#include "Orvanta/Hub/DownloadUtils.h"

#include <condition_variable>
#include <mutex>

#include <fmt/format.h>

#include "Orvanta/Hub/DownloadError.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/UrlError.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

// Removes the staging file of a transfer unless it was installed.
class StagingGuard {
public:
    explicit StagingGuard(fs::path staging)
        : m_staging(std::move(staging))
    {
    }
    ~StagingGuard()
    {
        if (!m_installed)
            platform::removeAll(m_staging);
    }
    StagingGuard(const StagingGuard&) = delete;
    StagingGuard& operator=(const StagingGuard&) = delete;
    void installed() { m_installed = true; }

private:
    fs::path m_staging;
    bool m_installed = false;
};

} // namespace

DownloadUtils::DownloadUtils(Services services)
    : m_services(std::move(services))
{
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
    wake.wait_for(lock, stop, std::chrono::duration_cast<std::chrono::nanoseconds>(delay), [] { return false; });
    if (stop.stop_requested())
        throw platform::UrlError(platform::UrlError::Kind::cancelled, {});
}

void DownloadUtils::downloadFile(Repo repo, std::string_view path, const fs::path& destination,
    std::uint64_t expectedSize, DownloadConfig config, const platform::ProgressHandler& progress,
    const std::optional<std::string>& expectedSha256, const std::stop_token& stop)
{
    platform::createDirectories(destination.parent_path());
    if (platform::fileSize(destination) == expectedSize) {
        logger().info(fmt::format("File already downloaded: {}", path));
        if (progress)
            progress(1.0);
        return;
    }
    const std::string url = ModelRegistry::resolveModel(repo.remotePath(), path);
    const fs::path staging = destination.string() + ".download";
    StagingGuard guard(staging);
    try {
        const auto result = performChunkedDownload(url, staging, config, stop);
        checkStagedFile(path, result, expectedSize, expectedSha256);
        platform::replaceFile(staging, destination);
        guard.installed();
    } catch (const std::exception& error) {
        logger().error(fmt::format("Download failed: {}", error.what()));
        throw;
    }
    if (progress)
        progress(1.0);
    logger().info(fmt::format("Downloaded {}", path));
}

platform::DownloadResult DownloadUtils::performChunkedDownload(
    const std::string& url, const fs::path& staging, DownloadConfig config, const std::stop_token& stop)
{
    // A staging file left by an earlier run is replaced, never continued.
    platform::removeAll(staging);
    auto result
        = m_services.session->download({ .url = url, .headers = {}, .timeout = config.timeout }, staging, {}, stop);
    if (result.response.statusCode != 200)
        throw platform::UrlError(
            platform::UrlError::Kind::badServerResponse, url, fmt::format("status {}", result.response.statusCode));
    return result;
}

void DownloadUtils::checkStagedFile(std::string_view path, const platform::DownloadResult& result,
    std::uint64_t expectedSize, const std::optional<std::string>& expectedSha256) const
{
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
    if (size <= progressLoggingThresholdBytes)
        return {};
    std::string fileName;
    for (size_t end = path.size(); end > 0 && fileName.empty();) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        fileName = std::string(path.substr(start, end - start));
        end = slash == std::string_view::npos ? 0 : slash;
    }
    return [fileName, lastReported = 0](double fraction) mutable {
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent < lastReported + 10)
            return;
        lastReported = percent;
        logger().info(fmt::format("Progress: {}% of {}", percent, fileName));
    };
}

} // namespace orvanta
