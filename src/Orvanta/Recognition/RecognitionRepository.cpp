/*
 * Turns a model generation into its hub repository and leaves loading to the shared downloader.
 * The folder name and the loaded bundles go through one choice, so they cannot disagree.
 */
#include "Orvanta/Recognition/RecognitionRepository.h"

#include "Orvanta/Foundation/ModelNames.h"
#include "Orvanta/Hub/DownloadUtils.h"

namespace orvanta::RecognitionRepository {
namespace {

Repo repository(AsrModelVersion version)
{
    // Any version other than v2 gets the other repository.
    return version == AsrModelVersion::v2 ? Repo::parakeetV2 : Repo::parakeet;
}

} // namespace

std::string folderName(AsrModelVersion version)
{
    return std::string(repository(version).folderName());
}

const std::vector<std::string>& requiredModels()
{
    static const std::vector<std::string> names { preprocessorFile, encoderFile, decoderFile, jointFile };
    return names;
}

std::map<std::string, std::shared_ptr<platform::CompiledModel>> loadModels(AsrModelVersion version,
    const std::vector<std::string>& modelNames, const std::filesystem::path& modelsRoot,
    platform::ComputeUnits computeUnits)
{
    const auto loaded = DownloadUtils::shared().loadModels(repository(version), modelNames, modelsRoot, computeUnits);
    // The map sorts by name, so the order of modelNames is lost here.
    return { loaded.begin(), loaded.end() };
}

} // namespace orvanta::RecognitionRepository
