// The loaded recognition model set (preprocessor, encoder, prediction and
// joint networks, vocabulary, generation) and the operations that find,
// download, check and load it on disk. Every operation works on the
// repository folder beside the folder it is given: the given folder's parent
// joined with the generation's repository folder name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Orvanta/Foundation/ANEOptimizer.h"
#include "Orvanta/Recognition/AsrModelVersion.h"
#include "Orvanta/Recognition/AsrModelsError.h"
#include "Orvanta/Recognition/Vocabulary.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

struct AsrModels {
    std::shared_ptr<platform::CompiledModel> encoder;
    std::shared_ptr<platform::CompiledModel> preprocessor;
    std::shared_ptr<platform::CompiledModel> decoder;
    std::shared_ptr<platform::CompiledModel> joint;
    platform::ModelConfiguration configuration;
    Vocabulary vocabulary;
    AsrModelVersion version = AsrModelVersion::v3;

    static constexpr bool usesSplitFrontend = true;

    // Application Support / Orvanta / Models / the repository folder.
    static std::filesystem::path defaultCacheDirectory(AsrModelVersion version = AsrModelVersion::v3);
    static platform::ModelConfiguration defaultConfiguration();
    // cpuOnly when the environment has CI (any value); no caller of its own.
    static platform::ModelConfiguration optimizedConfiguration(ANEOptimizer::ModelType type, bool enableFP16);
    static platform::PredictionOptions optimizedPredictionOptions() { return {}; }

    // The four bundles and the vocabulary exist (their contents unread).
    static bool modelsExist(const std::filesystem::path& folder, AsrModelVersion version);
    // The same, the generation read from the path (v3 when it names none).
    static bool modelsExist(const std::filesystem::path& folder);

    // Makes sure the four models are present and load; returns the folder.
    // With force, the repository folder (only it) is removed first; a
    // repository that lacks only its vocabulary is fetched again.
    static std::filesystem::path download(const std::optional<std::filesystem::path>& folder = {}, bool force = false,
        AsrModelVersion version = AsrModelVersion::v3);

    // Loads the four models and the vocabulary. Throws AsrModelsError, or
    // the loader's own errors.
    static AsrModels load(const std::filesystem::path& folder,
        const std::optional<platform::ModelConfiguration>& configuration = {},
        AsrModelVersion version = AsrModelVersion::v3);

    static AsrModels downloadAndLoad(const std::optional<std::filesystem::path>& folder = {},
        const std::optional<platform::ModelConfiguration>& configuration = {},
        AsrModelVersion version = AsrModelVersion::v3);
    static AsrModels loadFromCache(const std::optional<platform::ModelConfiguration>& configuration = {},
        AsrModelVersion version = AsrModelVersion::v3);
    static AsrModels loadWithAutoRecovery(const std::optional<std::filesystem::path>& folder = {},
        const std::optional<platform::ModelConfiguration>& configuration = {});
    static AsrModels loadWithANEOptimization(
        const std::optional<std::filesystem::path>& folder = {}, bool enableFP16 = true);

    // Parses the vocabulary file: a JSON object from decimal ids to pieces.
    // Throws AsrModelsError (modelNotFound, loadingFailed).
    static Vocabulary loadVocabulary(const std::filesystem::path& file);

    // The repository folder of a generation beside folder.
    static std::filesystem::path repositoryFolder(const std::filesystem::path& folder, AsrModelVersion version);
};

} // namespace orvanta
