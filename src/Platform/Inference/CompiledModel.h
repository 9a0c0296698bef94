// A model bundle loaded and ready to predict: the folder's manifest chooses
// the adapter, the adapter its graph. Predictions on one model run one at a
// time, unless its adapter keeps no state between them; different models run
// in parallel.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>

#include "Platform/Inference/FeatureProvider.h"
#include "Platform/Inference/ModelAdapter.h"
#include "Platform/Inference/ModelConfiguration.h"
#include "Platform/Inference/ModelDescription.h"

namespace platform {

class CompiledModel {
public:
    // Loads the bundle folder (one holding coremldata.bin). Throws ModelError.
    static std::shared_ptr<CompiledModel> load(
        const std::filesystem::path& bundle, const ModelConfiguration& configuration);

    CompiledModel(
        std::filesystem::path bundle, ModelConfiguration configuration, std::unique_ptr<ModelAdapter> adapter);

    const std::filesystem::path& bundle() const { return m_bundle; }
    const ModelConfiguration& configuration() const { return m_configuration; }
    const ModelDescription& modelDescription() const { return m_adapter->description(); }

    // Runs one prediction. Throws ModelError.
    DictionaryFeatureProvider prediction(
        const FeatureProvider& input, const PredictionOptions& options = {}, std::stop_token stopToken = {}) const;

private:
    std::filesystem::path m_bundle;
    ModelConfiguration m_configuration;
    std::unique_ptr<ModelAdapter> m_adapter;
    mutable std::mutex m_mutex;
};

} // namespace platform
