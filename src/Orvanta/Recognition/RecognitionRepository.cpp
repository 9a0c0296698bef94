#include "Orvanta/Recognition/RecognitionRepository.h"

#include "Platform/Base/FileError.h"

namespace orvanta::RecognitionRepository {

std::string folderName(AsrModelVersion version)
{
    return version == AsrModelVersion::v2 ? "parakeet-tdt-0.6b-v2-coreml" : "parakeet-tdt-0.6b-v3-coreml";
}

const std::vector<std::string>& requiredModels()
{
    static const std::vector<std::string> names {preprocessorFile, encoderFile, decoderFile, jointFile};
    return names;
}

std::map<std::string, std::shared_ptr<platform::CompiledModel>> loadModels(
    AsrModelVersion version, const std::vector<std::string>& modelNames, const std::filesystem::path& modelsRoot,
    platform::ComputeUnits computeUnits)
{
    // Until the hub download is linked in, a missing repository cannot be
    // fetched; the models of a present one load from the disk.
    const auto folder = modelsRoot / folderName(version);
    platform::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    std::map<std::string, std::shared_ptr<platform::CompiledModel>> models;
    for (const auto& name : modelNames) {
        const auto bundle = folder / name;
        if (!std::filesystem::exists(bundle))
            throw platform::FileError(platform::FileError::Kind::noSuchFile, bundle,
                                      "The model " + name + " is missing from " + folder.string());
        models.emplace(name, platform::CompiledModel::load(bundle, configuration));
    }
    return models;
}

}  // namespace orvanta::RecognitionRepository
