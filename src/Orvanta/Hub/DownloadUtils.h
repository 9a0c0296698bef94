// Puts the speech models on the machine and loads them: lists a repository on
// the hub, fetches the files its models need into the models folder (each one
// staged beside its place, checked, and installed by one rename), and loads
// every model bundle. A transfer that is cut off leaves its staging file, and
// the next one continues it with a range request where the hub honours ranges;
// every finished file stays. A file that does not match its size or digest is
// fetched once more from its first byte, then refused. When the bundles of a
// present folder do not load, the folder is checked against the hub's listing
// (the digests of the files in place included) and what is missing or damaged
// is fetched again, once. Also the package's retrying fetch of one hub file.
//
// Every operation blocks its caller and takes a stop token; a stop ends it at
// once with URLError::Kind::cancelled and deletes nothing that was installed.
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
#include "Platform/Base/URLSession.h"
#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelConfiguration.h"
#include "Platform/Inference/PublishedModels.h"

namespace orvanta {

class DownloadUtils {
public:
    struct DownloadConfig {
        // What a file already in place with the expected size must show to be
        // kept: nothing more, or a digest that matches the published one (a
        // file without a published digest is then fetched again).
        enum class FilesInPlace { keptBySize, keptByDigest };

        // The longest silence of a transfer.
        std::chrono::milliseconds timeout;
        FilesInPlace filesInPlace = FilesInPlace::keptBySize;
        static DownloadConfig defaults() { return { std::chrono::minutes(30) }; }
    };

    // Loads one compiled model bundle; throws when it cannot. The package's
    // own loader is platform::CompiledModel::load.
    using ModelLoader = std::function<std::shared_ptr<platform::CompiledModel>(
        const std::filesystem::path& bundle, const platform::ModelConfiguration& configuration)>;
    // Waits for a time, or throws URLError::Kind::cancelled as soon as stop is requested.
    using Sleeper = std::function<void(std::chrono::duration<double> delay, const std::stop_token& stop)>;
    using Models = std::unordered_map<std::string, std::shared_ptr<platform::CompiledModel>>;

    struct Services {
        std::shared_ptr<platform::URLSession> session;
        ModelLoader loadModel;
        Sleeper sleep = sleepFor;
    };

    static constexpr std::chrono::seconds listingTimeout { 30 };
    // Path components of the deepest hub folder a bundle download lists.
    static constexpr size_t maximumFolderDepth = 16;
    static constexpr std::uint64_t progressLoggingThresholdBytes = 100'000'000;
    static constexpr std::uint64_t infoAnnouncementThresholdBytes = 10'000'000;
    static constexpr std::chrono::seconds hubFetchTimeout { 1800 };
    // Lies in a repository folder while its download has not finished: the
    // next load continues that download instead of loading the bundles.
    static constexpr std::string_view incompleteMarker = ".download-incomplete";

    explicit DownloadUtils(Services services);

    // The package's own instance, over sharedSession().
    static DownloadUtils& shared();
    // The package's session: the proxy of the environment, read once, and the
    // built-in hub answered inside the process.
    static std::shared_ptr<platform::URLSession> sharedSession();
    // The real clock's wait, woken by a stop request.
    static void sleepFor(std::chrono::duration<double> delay, const std::stop_token& stop);

    // Downloads the repository when its folder is missing, or continues a
    // download that did not finish (a failure of the download is passed on as
    // it is: what it finished stays for the next call), and loads the bundles. When they do not load, checks the folder
    // against the hub, fetches what is missing or damaged and loads once more;
    // that attempt's failure is the result.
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
    // The entries of a hub folder ("" for the root). Throws URLError
    // (badServerResponse for any status but 200, cannotDecodeContent for a
    // body that is not a listing) and DownloadError for a path that would
    // leave the repository folder (unsafePath) or, in a folder's listing, one
    // that does not lie below that folder (unsoundListing).
    std::vector<RepoFile> listRepoFiles(Repo repo, std::string_view path, const std::stop_token& stop = {});

    // Fetches one file unless it is already in place (config.filesInPlace).
    // The body is staged as destination + ".download" and installed by one
    // rename only when its size and, when given, its SHA-256 match. A staging
    // file that a cut-off transfer left is continued; one that does not match
    // is fetched once more from its first byte, and then the DownloadError is
    // the result. On any failure nothing is installed, and only a transfer
    // that may be continued (URLError) leaves its staging file.
    void downloadFile(Repo repo, std::string_view path, const std::filesystem::path& destination,
        std::uint64_t expectedSize, DownloadConfig config, const platform::ProgressHandler& progress = {},
        const std::optional<std::string>& expectedSha256 = std::nullopt, const std::stop_token& stop = {});

    // Puts a repository in place from a folder on this machine that holds the
    // published files it is made of (as their publisher names them, in the
    // folder or one folder below) instead of from the network: each must have
    // its published size, and goes through the built-in hub's checks and the
    // same staging, digest check and rename as a download. Throws FileError
    // (noSuchFile, readCorruptFile) for a file the folder lacks or holds at
    // another size, DownloadError or URLError for one that does not match.
    static void installRepoFromFolder(Repo repo, const std::filesystem::path& folder,
        const std::filesystem::path& directory, const platform::PublishedModels& table,
        const std::stop_token& stop = {});

    // Logs every further tenth of a file above 100,000,000 bytes; nothing for smaller ones.
    static platform::ProgressHandler createProgressHandler(std::string_view path, std::uint64_t size);

    // Fetches a hub file into memory with up to maxAttempts attempts, waiting
    // minBackoff × 2^(attempt − 1) seconds between them. Sends the bearer token
    // of the environment to the hub's own host only. Throws
    // HuggingFaceDownloadError, URLError, or std::invalid_argument for
    // maxAttempts below 1 or a back-off that is not a finite, non-negative time.
    std::string fetchHuggingFaceFile(const std::string& url, std::string_view description, int maxAttempts = 4,
        double minBackoff = 1.0, const std::stop_token& stop = {});

    static const AppLogger& logger();

private:
    // A file on its way from the hub to its place.
    struct StagedFile {
        std::string path; // in the repository
        std::string url;
        std::filesystem::path staging;
        std::uint64_t expectedSize;
        std::optional<std::string> expectedSha256;
    };

    bool isInPlace(const std::filesystem::path& destination, std::uint64_t expectedSize,
        const std::optional<std::string>& expectedSha256, DownloadConfig config) const;
    void fetchChecked(const StagedFile& file, DownloadConfig config, const std::stop_token& stop);
    // Brings the staging file to the file's last byte, continuing what it holds.
    platform::DownloadResult fillStaging(const StagedFile& file, DownloadConfig config, const std::stop_token& stop);
    // One GET into staging, for the rest of what it holds; status 200 or 206.
    platform::DownloadResult performChunkedDownload(const std::string& url, const std::filesystem::path& staging,
        DownloadConfig config, const std::stop_token& stop);
    void checkStagedFile(std::string_view path, const platform::DownloadResult& result, std::uint64_t expectedSize,
        const std::optional<std::string>& expectedSha256) const;
    void downloadRepository(Repo repo, const std::filesystem::path& directory,
        const std::optional<std::string>& variant, DownloadConfig config, const std::stop_token& stop);
    void downloadFolder(Repo repo, const std::string& dirPath, const std::filesystem::path& destination,
        DownloadConfig config, const std::stop_token& stop);
    void downloadListedFile(Repo repo, const RepoFile& entry, const std::filesystem::path& destinationRoot,
        DownloadConfig config, const std::stop_token& stop);
    // Downloads the repository when its folder is missing.
    void ensureRepository(Repo repo, const std::filesystem::path& directory, const std::optional<std::string>& variant,
        const std::stop_token& stop);
    Models loadBundles(Repo repo, const std::vector<std::string>& modelNames, const std::filesystem::path& directory,
        platform::ComputeUnits computeUnits);
    std::shared_ptr<platform::CompiledModel> loadBundle(const std::string& name,
        const std::filesystem::path& repositoryFolder, const platform::ModelConfiguration& configuration);
    std::string fetchOnce(const std::string& url, const std::stop_token& stop);

    Services m_services;
};

} // namespace orvanta
