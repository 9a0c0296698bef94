// Where the recognition models of a generation live, and the one call that
// loads named models from their repository folder: the hub's repository
// loader, which fetches a repository that is missing.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Orvanta/Recognition/AsrModelVersion.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta::RecognitionRepository {

inline constexpr const char* preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr const char* encoderFile = "Encoder.mlmodelc";
inline constexpr const char* decoderFile = "Decoder.mlmodelc";
inline constexpr const char* jointFile = "JointDecision.mlmodelc";
inline constexpr const char* vocabularyFile = "parakeet_vocab.json";

// "parakeet-tdt-0.6b-v3-coreml" or "parakeet-tdt-0.6b-v2-coreml".
std::string folderName(AsrModelVersion version);

// The four bundle names, in load order.
const std::vector<std::string>& requiredModels();

// Loads each named bundle from modelsRoot / folderName(version), fetching the
// repository first when its folder is missing or its download unfinished, and
// fetching what is missing or damaged once after a failed load. Throws the
// loader's errors.
std::map<std::string, std::shared_ptr<platform::CompiledModel>> loadModels(AsrModelVersion version,
    const std::vector<std::string>& modelNames, const std::filesystem::path& modelsRoot,
    platform::ComputeUnits computeUnits);

} // namespace orvanta::RecognitionRepository
