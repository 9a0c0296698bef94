// The offline diarizer's PLDA model set as loaded from one folder: the
// projection model "PldaRho.mlmodelc" and its speaker variances psi, read
// from "plda-parameters.json" (tensors.psi.data_base64: little-endian 32-bit
// floats). No public file is known for these; the caller provides the folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

struct OfflineDiarizerModels {
    static constexpr const char* pldaRhoBundle = "PldaRho.mlmodelc";
    static constexpr const char* pldaParametersFile = "plda-parameters.json";

    std::shared_ptr<const platform::CompiledModel> pldaRhoModel;
    std::vector<double> pldaPsi;

    // Throws platform::ModelError for the model, OfflineDiarizationError
    // (processingFailed) for parameters that are missing, damaged or empty.
    static OfflineDiarizerModels load(const std::filesystem::path& folder);

    // psi from the text of plda-parameters.json. Throws OfflineDiarizationError.
    static std::vector<double> decodePsi(std::string_view json);
};

} // namespace orvanta
