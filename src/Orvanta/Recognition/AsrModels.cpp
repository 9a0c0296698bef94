/*
 * Turns a folder path into a checked, downloaded or loaded set of speech recognition models. The
 * path given is only an anchor: bundles and vocabulary are looked for under its parent, so
 * checking, downloading and loading must all be given the same folder and generation.
 * RecognitionRepository opens the bundles, while the code here picks compute units, tests the
 * results and reads the vocabulary. The other loading entry points only choose a folder,
 * configuration and generation before they end in load.
 */
#include "Orvanta/Recognition/AsrModels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Recognition/RecognitionRepository.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"

namespace orvanta {
namespace {

const AppLogger& logger()
{
    // Built on the first call, which the language makes thread-safe, so the order of global
    // constructors does not matter.
    static const AppLogger instance("AsrModels");
    return instance;
}

std::string computeUnitsName(platform::ComputeUnits units)
{
    switch (units) {
    case platform::ComputeUnits::cpuOnly: return "cpuOnly";
    case platform::ComputeUnits::cpuAndGPU: return "cpuAndGPU";
    case platform::ComputeUnits::all: return "all";
    case platform::ComputeUnits::cpuAndNeuralEngine: return "cpuAndNeuralEngine";
    }
    // Reached only by a value outside the four cases: one cast from 7 gives "unknown(7)".
    return "unknown(" + std::to_string(static_cast<int>(units)) + ")";
}

// The whole path is searched, parent directories included. v2 is tried first, so a path that holds
// both folder names counts as v2. Only the path is lowered, so a folder name must be lower case to
// match.
std::optional<AsrModelVersion> versionFromPath(const std::filesystem::path& path)
{
    std::string lowered = path.string();
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered.find(RecognitionRepository::folderName(AsrModelVersion::v2)) != std::string::npos)
        return AsrModelVersion::v2;
    if (lowered.find(RecognitionRepository::folderName(AsrModelVersion::v3)) != std::string::npos)
        return AsrModelVersion::v3;
    return std::nullopt;
}

// Null means that the loader returned without the bundle asked for; errors that the loader throws
// pass straight through.
std::shared_ptr<platform::CompiledModel> loadOne(
    AsrModelVersion version, const std::string& name, const std::filesystem::path& root, platform::ComputeUnits units)
{
    auto models = RecognitionRepository::loadModels(version, { name }, root, units);
    auto found = models.find(name);
    return found == models.end() ? nullptr : found->second;
}

// False as soon as one model bundle is missing as well. These exists calls take no error code, so
// a filesystem failure throws here, unlike in modelsExist.
bool onlyVocabularyMissing(const std::filesystem::path& repository)
{
    const auto& names = RecognitionRepository::requiredModels();
    return std::all_of(names.begin(), names.end(), [&](const auto& name) {
        return std::filesystem::exists(repository / name);
    }) && !std::filesystem::exists(repository / RecognitionRepository::vocabularyFile);
}

} // namespace

std::filesystem::path AsrModels::repositoryFolder(const std::filesystem::path& folder, AsrModelVersion version)
{
    // For "/m/any" the result lies in "/m". A trailing slash changes that, since the parent of
    // "/m/any/" is "/m/any".
    return folder.parent_path() / RecognitionRepository::folderName(version);
}

std::filesystem::path AsrModels::defaultCacheDirectory(AsrModelVersion version)
{
    // The last component is the repository name itself, so repositoryFolder maps this path back to
    // itself for the same version.
    return platform::applicationSupportDirectory() / "Orvanta" / "Models" / RecognitionRepository::folderName(version);
}

platform::ModelConfiguration AsrModels::defaultConfiguration()
{
    platform::ModelConfiguration configuration;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    configuration.computeUnits = platform::ComputeUnits::cpuAndNeuralEngine;
    return configuration;
}

// With enableFP16 true and CI unset, the result equals defaultConfiguration.
platform::ModelConfiguration AsrModels::optimizedConfiguration(ANEOptimizer::ModelType, bool enableFP16)
{
    platform::ModelConfiguration configuration;
    configuration.allowLowPrecisionAccumulationOnGPU = enableFP16;
    configuration.computeUnits
        = std::getenv("CI") != nullptr ? platform::ComputeUnits::cpuOnly : platform::ComputeUnits::cpuAndNeuralEngine;
    return configuration;
}

bool AsrModels::modelsExist(const std::filesystem::path& folder, AsrModelVersion version)
{
    const auto repository = repositoryFolder(folder, version);
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    for (const auto& name : RecognitionRepository::requiredModels()) {
        if (!std::filesystem::exists(repository / name, error))
            return false;
    }
    return std::filesystem::exists(repository / RecognitionRepository::vocabularyFile, error);
}

bool AsrModels::modelsExist(const std::filesystem::path& folder)
{
    return modelsExist(folder, versionFromPath(folder).value_or(AsrModelVersion::v3));
}

std::filesystem::path AsrModels::download(
    const std::optional<std::filesystem::path>& given, bool force, AsrModelVersion version)
{
    auto folder = given.value_or(defaultCacheDirectory(version));
    logger().info("Downloading ASR models to: " + folder.string());
    const auto root = folder.parent_path();
    const auto repository = repositoryFolder(folder, version);
    if (!force && modelsExist(folder, version)) {
        logger().info("ASR models already present at: " + folder.string());
        // The caller's folder is returned rather than the repository: load takes the parent again,
        // and the repository path would only fit if it lay in the same parent.
        return folder;
    }
    // Remove the repository folder itself, never a differently named folder
    // given by the caller; and fetch a repository again that lacks only its
    // vocabulary, since the loader only fetches missing repositories.
    if (force || onlyVocabularyMissing(repository)) {
        std::error_code error;
        // A folder that does not exist is no error for remove_all, so force also works before the
        // first download.
        std::filesystem::remove_all(repository, error);
        if (error)
            throw platform::FileError::fromSystem(error, repository, "remove", true);
    }
    // Loading is what triggers the fetch. The models are not kept here; load asks the loader for
    // them again.
    loadOne(version, RecognitionRepository::preprocessorFile, root, platform::ComputeUnits::cpuOnly);
    for (const char* name :
        { RecognitionRepository::encoderFile, RecognitionRepository::decoderFile, RecognitionRepository::jointFile })
        loadOne(version, name, root, defaultConfiguration().computeUnits);
    logger().info("Successfully downloaded ASR models");
    return folder;
}

AsrModels AsrModels::load(const std::filesystem::path& folder, const std::optional<platform::ModelConfiguration>& given,
    AsrModelVersion version)
{
    logger().info("Loading ASR models from: " + folder.string());
    const auto configuration = given.value_or(defaultConfiguration());
    const auto root = folder.parent_path();
    AsrModels models;
    models.configuration = configuration;
    models.version = version;
    // Success is logged here, but a null model is handed back so that the caller decides which
    // error to throw.
    const auto loadLogged = [&](const char* name, platform::ComputeUnits units) {
        auto model = loadOne(version, name, root, units);
        if (model)
            logger().info(std::string("Loaded ") + name + " with compute units: " + computeUnitsName(units));
        return model;
    };
    // The preprocessor stays on the CPU whatever the configuration says; the configured units
    // apply to the other three models.
    models.preprocessor = loadLogged(RecognitionRepository::preprocessorFile, platform::ComputeUnits::cpuOnly);
    models.encoder = loadLogged(RecognitionRepository::encoderFile, configuration.computeUnits);
    // Checked before the decoder and joint are requested, so a failure here ends the load early.
    if (!models.preprocessor || !models.encoder)
        throw AsrModelsError::loadingFailed("Failed to load preprocessor or encoder model");
    auto networks = RecognitionRepository::loadModels(version,
        { RecognitionRepository::decoderFile, RecognitionRepository::jointFile }, root, configuration.computeUnits);
    // The count test has to come before the lookups below, because operator[] would insert a null
    // model for a missing name.
    if (!networks.count(RecognitionRepository::decoderFile) || !networks.count(RecognitionRepository::jointFile))
        throw AsrModelsError::loadingFailed("Failed to load decoder or joint model");
    models.decoder = networks[RecognitionRepository::decoderFile];
    models.joint = networks[RecognitionRepository::jointFile];
    models.vocabulary = loadVocabulary(repositoryFolder(folder, version) / RecognitionRepository::vocabularyFile);
    logger().info("Successfully loaded all ASR models with optimized compute units");
    return models;
}

Vocabulary AsrModels::loadVocabulary(const std::filesystem::path& file)
{
    // Tested apart from the parsing so that a missing file is reported as modelNotFound and a
    // damaged one as loadingFailed.
    if (!std::filesystem::exists(file)) {
        logger().warning("Vocabulary file not found at " + file.string()
            + ". Please ensure the vocab file is downloaded with the models.");
        throw AsrModelsError::modelNotFound(RecognitionRepository::vocabularyFile, file);
    }
    // Logs the reason and returns the error instead of throwing it, which keeps the throw visible
    // at the call. The reason goes to the log only; the error carries a fixed text.
    const auto fail = [&](const std::string& reason) {
        logger().error("Failed to load or parse vocabulary file at " + file.string() + ": " + reason);
        return AsrModelsError::loadingFailed("Vocabulary parsing failed");
    };
    Vocabulary vocabulary;
    // Reading and parsing share one handler, so a standard exception from either becomes
    // loadingFailed.
    try {
        vocabulary = parseVocabulary(platform::readFile(file));
    } catch (const std::exception& error) {
        throw fail(error.what());
    }
    logger().info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " + file.string());
    return vocabulary;
}

AsrModels AsrModels::downloadAndLoad(const std::optional<std::filesystem::path>& folder,
    const std::optional<platform::ModelConfiguration>& configuration, AsrModelVersion version)
{
    // The configuration reaches load only; download picks its own compute units. Without force, a
    // complete repository is used as it stands.
    return load(download(folder, false, version), configuration, version);
}

AsrModels AsrModels::loadFromCache(
    const std::optional<platform::ModelConfiguration>& configuration, AsrModelVersion version)
{
    // No presence check comes first, so a missing bundle is left to the loader and to the null
    // checks in load.
    return load(defaultCacheDirectory(version), configuration, version);
}

AsrModels AsrModels::loadWithAutoRecovery(const std::optional<std::filesystem::path>& folder,
    const std::optional<platform::ModelConfiguration>& configuration)
{
    // Makes one load attempt, fixed to v3, and lets its errors reach the caller.
    return load(folder.value_or(defaultCacheDirectory(AsrModelVersion::v3)), configuration, AsrModelVersion::v3);
}

AsrModels AsrModels::loadWithANEOptimization(const std::optional<std::filesystem::path>& folder, bool)
{
    const auto path = folder.value_or(defaultCacheDirectory(AsrModelVersion::v3));
    logger().info("Loading ASR models with ANE optimization from: " + path.string());
    // The empty configuration makes load fall back to defaultConfiguration.
    return load(path, std::nullopt, AsrModelVersion::v3);
}

} // namespace orvanta
