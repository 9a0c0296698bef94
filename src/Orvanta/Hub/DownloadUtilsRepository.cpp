// The repository half of DownloadUtils: listings, the download of a whole
// repository, and the loading of its model bundles with one purge and retry.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "Orvanta/Foundation/SystemInfo.h"
#include "Orvanta/Hub/DownloadError.h"
#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Base/ByteCountFormat.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/URLError.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

// Two signs count as a cancellation: a stop request on the token, whatever error surfaced, or a
// URLError of kind cancelled. The dynamic_cast gives null for other error types, so for those the
// token alone decides.
bool isCancellation(const std::exception& error, const std::stop_token& stop)
{
    const auto* urlError = dynamic_cast<const platform::URLError*>(&error);
    return stop.stop_requested() || (urlError && urlError->kind() == platform::URLError::Kind::cancelled);
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a suffix longer than the text the subtraction would wrap
    // around and substr would throw std::out_of_range.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The required name that places a root bundle in a subfolder, if any: the
// first in order that ends in "/" + path.
std::optional<std::string> subfolderRequirement(const std::set<std::string>& required, const std::string& path)
{
    // The slash is part of the compared suffix, so "A.mlmodelc" matches the required name
    // "sub/A.mlmodelc" but not "BA.mlmodelc".
    for (const auto& name : required) {
        if (endsWith(name, "/" + path))
            return name;
    }
    return std::nullopt;
}

std::string firstComponent(std::string_view path)
{
    // Leading slashes go first, since otherwise find would stop at position 0 and the result would
    // be empty. "/a/b" gives "a", and a text without a slash comes back whole.
    while (path.starts_with('/'))
        path.remove_prefix(1);
    return std::string(path.substr(0, path.find('/')));
}

size_t pathDepth(std::string_view path)
{
    // Slashes plus one: "a/b/c" has two slashes and so depth 3.
    return static_cast<size_t>(std::count(path.begin(), path.end(), '/')) + 1;
}

std::string quotedList(const fs::path& folder)
{
    // With the error code, a folder that cannot be opened is reported here instead of throwing;
    // loadBundle calls this while it handles another exception.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(fmt::format("\"{}\"", entry.path().filename().string()));
    // Directory iteration has no specified order, so sorting keeps the log line the same from run
    // to run.
    std::sort(names.begin(), names.end());
    // An empty folder gives "[]", so an empty string tells the caller that the listing failed.
    return error ? std::string() : fmt::format("[{}]", fmt::join(names, ", "));
}

} // namespace

// Makes at most two attempts at loading. Only a failure inside loadBundles leads to the second
// one; errors from ensureRepository, from the repairing download or from the second load go
// straight to the caller.
DownloadUtils::Models DownloadUtils::loadModels(Repo repo, const std::vector<std::string>& modelNames,
    const fs::path& directory, platform::ComputeUnits computeUnits, const std::optional<std::string>& variant,
    const std::stop_token& stop)
{
    SystemInfo::logOnce(logger());
    ensureRepository(repo, directory, variant, stop);
    try {
        return loadBundles(repo, modelNames, directory, computeUnits);
    } catch (const std::exception& error) {
        // A cancellation is the caller's wish, not a sign of a damaged folder.
        if (isCancellation(error, stop))
            throw;
        logger().warning(fmt::format("First load failed: {}", error.what()));
    }
    // Files that are whole stay: only what is missing or does not match is fetched.
    logger().info(
        fmt::format("Checking {} against the hub and fetching what is missing or damaged\u2026", repo.folderName()));
    // The repair runs through downloadRepository, which sets the incomplete marker again, so a
    // repair that breaks off is taken up by the next ensureRepository.
    auto config = DownloadConfig::defaults();
    config.filesInPlace = DownloadConfig::FilesInPlace::keptByDigest;
    downloadRepository(repo, directory, variant, config, stop);
    return loadBundles(repo, modelNames, directory, computeUnits);
}

// Shares the preparation and loading steps of loadModels but has no second attempt: the first load
// error reaches the caller and the folder stays as it is.
DownloadUtils::Models DownloadUtils::loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
    const fs::path& directory, platform::ComputeUnits computeUnits, const std::optional<std::string>& variant,
    const std::stop_token& stop)
{
    SystemInfo::logOnce(logger());
    ensureRepository(repo, directory, variant, stop);
    return loadBundles(repo, modelNames, directory, computeUnits);
}

void DownloadUtils::ensureRepository(
    Repo repo, const fs::path& directory, const std::optional<std::string>& variant, const std::stop_token& stop)
{
    platform::createDirectories(directory);
    const fs::path repositoryFolder = directory / repo.folderName();
    std::error_code error;
    // The folder's existence alone does not show that a download finished, because
    // downloadRepository creates it before fetching anything. The marker inside tells the two
    // states apart. With the error code, a failed query reads as "not there" instead of throwing.
    if (!fs::exists(repositoryFolder, error)) {
        logger().info(fmt::format("Models not found in cache at {}", repositoryFolder.string()));
        downloadRepo(repo, directory, variant, stop);
    } else if (fs::exists(repositoryFolder / incompleteMarker, error)) {
        logger().info(fmt::format("Continuing the interrupted download of {}", repo.folderName()));
        downloadRepo(repo, directory, variant, stop);
    } else {
        // The contents are not looked at here; a missing or damaged bundle shows itself later, in
        // loadBundle.
        logger().info(fmt::format("Found {} locally, no download needed", repo.folderName()));
    }
}

DownloadUtils::Models DownloadUtils::loadBundles(Repo repo, const std::vector<std::string>& modelNames,
    const fs::path& directory, platform::ComputeUnits computeUnits)
{
    // One configuration for every model of the call.
    platform::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    Models models;
    // The first bundle that fails ends the loop by its exception, so the caller gets either every
    // requested model or none. A name given twice is loaded twice and the later model replaces the
    // earlier.
    for (const auto& name : modelNames)
        models[name] = loadBundle(name, directory / repo.folderName(), configuration);
    return models;
}

std::shared_ptr<platform::CompiledModel> DownloadUtils::loadBundle(
    const std::string& name, const fs::path& repositoryFolder, const platform::ModelConfiguration& configuration)
{
    using platform::FileError;
    const fs::path modelPath = repositoryFolder / name;
    std::error_code error;
    // The name is tested before the disk is asked, and a refused name gives the same noSuchFile
    // error as an absent one.
    if (!platform::isContainedRelativePath(name) || !fs::exists(modelPath, error))
        throw FileError(FileError::Kind::noSuchFile, modelPath, "Model file not found: " + name);
    if (!fs::is_directory(modelPath, error))
        throw FileError(FileError::Kind::readCorruptFile, modelPath, "Model path is not a directory: " + name);
    // A bundle folder can exist without its contents, since downloadFolder creates folders before
    // it fetches files. Testing for this file up front gives an error that names it, and
    // loadModels answers that error with a repair.
    if (!fs::exists(modelPath / "coremldata.bin", error)) {
        logger().error("Missing coremldata.bin in " + name);
        throw FileError(
            FileError::Kind::readCorruptFile, modelPath / "coremldata.bin", "Missing coremldata.bin in model: " + name);
    }
    // The steady clock is not moved by changes of the system time, and starting it here leaves the
    // checks above out of the measured load.
    const auto started = std::chrono::steady_clock::now();
    std::shared_ptr<platform::CompiledModel> model;
    try {
        model = m_services.loadModel(modelPath, configuration);
    } catch (const std::exception& loadError) {
        logger().error(fmt::format("Failed to load model {}: {}", name, loadError.what()));
        // Lists the folder that holds the bundle, not the bundle itself: for "sub/A.mlmodelc" that
        // is the contents of "sub".
        if (auto contents = quotedList(modelPath.parent_path()); !contents.empty())
            logger().error("Model directory contents: " + contents);
        // A bare throw keeps the error's dynamic type, which isCancellation needs to recognise a
        // URLError further up.
        throw;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    logger().info(fmt::format("Compiled model {} in {:.2f} ms :: {}", name, elapsed.count(), SystemInfo::summary()));
    return model;
}

void DownloadUtils::downloadRepo(
    Repo repo, const fs::path& directory, const std::optional<std::string>& variant, const std::stop_token& stop)
{
    downloadRepository(repo, directory, variant, DownloadConfig::defaults(), stop);
}

void DownloadUtils::downloadRepository(Repo repo, const fs::path& directory, const std::optional<std::string>& variant,
    DownloadConfig config, const std::stop_token& stop)
{
    logger().info(fmt::format("Downloading {} from HuggingFace...", repo.folderName()));
    const fs::path repositoryFolder = directory / repo.folderName();
    platform::createDirectories(repositoryFolder);
    // The marker must be in place before the first file is fetched. Any exception below then
    // leaves it behind, and ensureRepository continues the download instead of taking a partial
    // folder for a finished one.
    platform::writeFileAtomically(repositoryFolder / incompleteMarker, "");
    const auto required = ModelNames::getRequiredModelNames(repo, variant);
    // Only the root is listed here; downloadFolder lists the inside of each bundle that is wanted.
    for (const auto& entry : listRepoFiles(repo, "", stop)) {
        if (entry.type == "directory" && endsWith(entry.path, ".mlmodelc")) {
            // A root bundle is wanted either under its own name or as the last part of a longer
            // required name.
            const auto placing = subfolderRequirement(required, entry.path);
            if (!required.contains(entry.path) && !placing) {
                logger().info("Skipping unrequired model: " + entry.path);
                continue;
            }
            logger().info("Downloading required model: " + entry.path);
            fs::path destinationRoot = repositoryFolder;
            if (placing) {
                // With "sub/A.mlmodelc" required and "A.mlmodelc" listed at the root, the
                // destination becomes the "sub" folder, so the files land in "sub/A.mlmodelc/",
                // where loadBundle looks for that name.
                destinationRoot /= firstComponent(*placing);
                platform::createDirectories(destinationRoot);
            }
            downloadFolder(repo, entry.path, destinationRoot, config, stop);
        } else if (entry.type == "file" && (endsWith(entry.path, ".json") || endsWith(entry.path, ".txt"))) {
            logger().info("Downloading " + entry.path);
            downloadFile(repo, entry.path, repositoryFolder / entry.path, entry.size, config, {}, std::nullopt, stop);
        }
    }
    // Reached only when no listing or download threw; from here on ensureRepository treats the
    // folder as complete.
    platform::removeAll(repositoryFolder / incompleteMarker);
    logger().info(fmt::format("Downloaded all required models for {}", repo.folderName()));
}

void DownloadUtils::downloadModelDirectory(
    Repo repo, const std::string& dirPath, const fs::path& destination, const std::stop_token& stop)
{
    downloadFolder(repo, dirPath, destination, DownloadConfig::defaults(), stop);
}

// Walks the folder depth first, one listing per level. Entry paths start at the repository root
// and are appended whole, so "a/b/c.bin" lands in destination/a/b/c.bin, and the same destination
// is handed down unchanged.
void DownloadUtils::downloadFolder(Repo repo, const std::string& dirPath, const fs::path& destination,
    DownloadConfig config, const std::stop_token& stop)
{
    // Each listing names only deeper entries, so this bounds the walk.
    if (pathDepth(dirPath) > maximumFolderDepth)
        throw DownloadError(DownloadError::Kind::unsoundListing, dirPath,
            fmt::format(
                "The listing of {} nests folders deeper than {}: {}", repo.rawValue(), maximumFolderDepth, dirPath));
    // Created before the listing is read, so a folder with no entries still exists locally.
    platform::createDirectories(destination / dirPath);
    for (const auto& entry : listRepoFiles(repo, dirPath, stop)) {
        if (entry.type == "directory")
            downloadFolder(repo, entry.path, destination, config, stop);
        else if (entry.type == "file")
            downloadListedFile(repo, entry, destination, config, stop);
    }
}

void DownloadUtils::downloadListedFile(Repo repo, const RepoFile& entry, const fs::path& destinationRoot,
    DownloadConfig config, const std::stop_token& stop)
{
    const std::uint64_t size = entry.expectedSize();
    const std::string line = fmt::format("Downloading {} ({})", entry.path, platform::formatByteCount(size));
    // The threshold is exclusive: a file of exactly that size is announced at debug level.
    if (size > infoAnnouncementThresholdBytes)
        logger().info(line);
    else
        logger().debug(line);
    // The digest is absent for a plain file and also for a large file whose listing entry gives
    // none; downloadFile then receives only the size.
    const auto sha256 = entry.lfs ? entry.lfs->sha256 : std::nullopt;
    downloadFile(repo, entry.path, destinationRoot / entry.path, size, config, createProgressHandler(entry.path, size),
        sha256, stop);
}

// Checks every entry before returning any, so one bad path rejects the whole listing and nothing
// from it is fetched.
std::vector<RepoFile> DownloadUtils::listRepoFiles(Repo repo, std::string_view path, const std::stop_token& stop)
{
    // An empty path means the repository root and adds no trailing slash; "a/b" gives
    // "tree/main/a/b".
    const std::string folder = path.empty() ? "tree/main" : fmt::format("tree/main/{}", path);
    const std::string url = ModelRegistry::apiModels(repo.remotePath(), folder);
    const auto result = m_services.session->data({ .url = url, .headers = {}, .timeout = listingTimeout }, stop);
    if (result.response.statusCode != 200)
        throw platform::URLError::badStatus(url, result.response.statusCode);
    std::vector<RepoFile> entries;
    try {
        entries = RepoFile::decodeListing(result.body);
    } catch (const std::invalid_argument& error) {
        // Turned into a URLError so that an unreadable body reaches callers with its address and
        // the decoder's own message.
        throw platform::URLError(platform::URLError::Kind::cannotDecodeContent, url, error.what());
    }
    // Entry paths are later appended to a local folder, and appending an absolute path with the
    // filesystem's "/" operator would replace that folder altogether.
    for (const auto& entry : entries) {
        if (!platform::isContainedRelativePath(entry.path))
            throw DownloadError(DownloadError::Kind::unsafePath, entry.path,
                fmt::format("The listing of {} names a path outside the repository: {}", repo.rawValue(), entry.path));
        // A listing of "a" may name "a/b" but not "a" or "ab/c". As each entry is strictly deeper
        // than its folder, the depth limit in downloadFolder is sure to end the recursion. The
        // root has no folder to compare with.
        if (!path.empty() && !entry.liesBelow(path))
            throw DownloadError(DownloadError::Kind::unsoundListing, entry.path,
                fmt::format(
                    "The listing of {} in {} names a path outside that folder: {}", path, repo.rawValue(), entry.path));
    }
    return entries;
}

} // namespace orvanta
