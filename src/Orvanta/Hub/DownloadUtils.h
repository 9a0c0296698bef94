// Puts the speech models on the machine and loads them: lists a repository on
// the hub, fetches the files its models need into the models folder (each one
// staged beside its place, checked, and installed by one rename), loads every
// model bundle, and after a failed attempt purges the repository folder and
// tries exactly once more. Also the package's retrying fetch of one hub file.
//
// Every operation blocks its caller and takes a stop token; a stop ends it at
// once with UrlError::Kind::cancelled and deletes nothing that was installed.
// Operations run one step after another; two calls for the same repository
// folder at once are not coordinated, and callers must not start them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Foundation/ModelNames.h"
#include "Orvanta/Hub/RepoFile.h"
#include "Platform/Base/UrlSession.h"
#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelConfiguration.h"

namespace orvanta {

class DownloadUtils {
public:
    struct DownloadConfig {
        // The longest silence of a transfer.
        std::chrono::milliseconds timeout;
        static DownloadConfig defaults() { return { std::chrono::minutes(30) }; }
    };

    // Loads one compiled model bundle; throws when it cannot. The package's
    // own loader is platform::CompiledModel::load.
    using ModelLoader = std::function<std::shared_ptr<platform::CompiledModel>(
        const std::filesystem::path& bundle, const platform::ModelConfiguration& configuration)>;
    // Waits for a time, or throws UrlError::Kind::cancelled as soon as stop is requested.
    using Sleeper = std::function<void(std::chrono::duration<double> delay, const std::stop_token& stop)>;
    using Models = std::unordered_map<std::string, std::shared_ptr<platform::CompiledModel>>;

    struct Services {
        std::shared_ptr<platform::UrlSession> session;
        ModelLoader loadModel;
        Sleeper sleep = sleepFor;
    };

    static constexpr std::chrono::seconds listingTimeout { 30 };
    // Path components of the deepest hub folder a bundle download lists.
    static constexpr size_t maximumFolderDepth = 16;
    static constexpr std::uint64_t progressLoggingThresholdBytes = 100'000'000;
    static constexpr std::uint64_t infoAnnouncementThresholdBytes = 10'000'000;
    static constexpr std::chrono::seconds hubFetchTimeout { 1800 };

    explicit DownloadUtils(Services services);

    // The package's own instance, over sharedSession().
    static DownloadUtils& shared();
    // The package's session: the proxy of the environment, read once, and the
    // built-in hub answered inside the process.
    static std::shared_ptr<platform::UrlSession> sharedSession();
    // The real clock's wait, woken by a stop request.
    static void sleepFor(std::chrono::duration<double> delay, const std::stop_token& stop);

    // One attempt, and after any failure but a cancellation one purge of the
    // repository folder and one more attempt, whose failure is the result.
    Models loadModels(Repo repo, const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
        platform::ComputeUnits computeUnits, const std::optional<std::string>& variant = std::nullopt,
        const std::stop_token& stop = {});
    Models loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
        platform::ComputeUnits computeUnits, const std::optional<std::string>& variant = std::nullopt,
        const std::stop_token& stop = {});

    // The required model bundles and the top-level ".json" and ".txt" files.
    void downloadRepo(Repo repo, const std::filesystem::path& directory,
        const std::optional<std::string>& variant = std::nullopt, const std::stop_token& stop = {});
    // A hub folder with everything below it, at destination / its hub path.
    // Throws DownloadError (unsoundListing) for a folder deeper than
    // maximumFolderDepth.
    void downloadModelDirectory(Repo repo, const std::string& dirPath, const std::filesystem::path& destination,
        const std::stop_token& stop = {});
    // The entries of a hub folder ("" for the root). Throws UrlError
    // (badServerResponse for any status but 200, cannotDecodeContent for a
    // body that is not a listing) and DownloadError for a path that would
    // leave the repository folder (unsafePath) or, in a folder's listing, one
    // that does not lie below that folder (unsoundListing).
    std::vector<RepoFile> listRepoFiles(Repo repo, std::string_view path, const std::stop_token& stop = {});

    // Fetches one file unless it is already there with the expected size. The
    // body is staged as destination + ".download" and installed by one rename
    // only when its size and, when given, its SHA-256 match; on any failure
    // nothing is installed and no staging file stays.
    void downloadFile(Repo repo, std::string_view path, const std::filesystem::path& destination,
        std::uint64_t expectedSize, DownloadConfig config, const platform::ProgressHandler& progress = {},
        const std::optional<std::string>& expectedSha256 = std::nullopt, const std::stop_token& stop = {});

    // Logs every further tenth of a file above 100,000,000 bytes; nothing for smaller ones.
    static platform::ProgressHandler createProgressHandler(std::string_view path, std::uint64_t size);

    // Fetches a hub file into memory with up to maxAttempts attempts, waiting
    // minBackoff × 2^(attempt − 1) seconds between them. Sends the bearer token
    // of the environment to the hub's own host only. Throws
    // HuggingFaceDownloadError, UrlError, or std::invalid_argument for
    // maxAttempts below 1 or a back-off that is not a finite, non-negative time.
    std::string fetchHuggingFaceFile(const std::string& url, std::string_view description, int maxAttempts = 4,
        double minBackoff = 1.0, const std::stop_token& stop = {});

    static const AppLogger& logger();

private:
    // One GET of the whole file into staging; status 200 only.
    platform::DownloadResult performChunkedDownload(const std::string& url, const std::filesystem::path& staging,
        DownloadConfig config, const std::stop_token& stop);
    void checkStagedFile(std::string_view path, const platform::DownloadResult& result, std::uint64_t expectedSize,
        const std::optional<std::string>& expectedSha256) const;
    void downloadListedFile(
        Repo repo, const RepoFile& entry, const std::filesystem::path& destinationRoot, const std::stop_token& stop);
    std::shared_ptr<platform::CompiledModel> loadBundle(const std::string& name,
        const std::filesystem::path& repositoryFolder, const platform::ModelConfiguration& configuration);
    std::string fetchOnce(const std::string& url, const std::stop_token& stop);

    Services m_services;
};

} // namespace orvanta
