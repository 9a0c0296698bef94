// An adapter presents one graph (or code of our own) as a model with the
// feature names, types and shapes that the speech package uses. Each kind of
// bundle names its adapter in its manifest.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "Platform/Inference/FeatureProvider.h"
#include "Platform/Inference/ModelConfiguration.h"
#include "Platform/Inference/ModelDescription.h"
#include "Platform/Inference/ModelManifest.h"
#include "Platform/Inference/OnnxGraph.h"

namespace platform {

class ModelAdapter {
public:
    virtual ~ModelAdapter() = default;
    virtual const ModelDescription& description() const = 0;

    // Runs one prediction. Calls on one adapter never overlap (the model
    // serialises them), so an adapter may keep scratch arrays between calls;
    // an adapter that keeps none may let them run at once.
    virtual DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
        = 0;
    virtual bool allowsConcurrentPredictions() const { return false; }
};

// What an adapter is made from.
struct AdapterContext {
    std::filesystem::path bundle;
    ModelManifest manifest;
    ModelConfiguration configuration;

    // Loads the manifest's graph with the configured thread count, or with
    // defaultThreads when the configuration leaves it open. Throws ModelError
    // when the manifest names no graph.
    std::shared_ptr<OnnxGraph> loadGraph(int defaultThreads) const;
};

using AdapterFactory = std::function<std::unique_ptr<ModelAdapter>(const AdapterContext&)>;

// The factory registered under an adapter name, or nothing.
const AdapterFactory* findAdapter(const std::string& name);

// Checks that a graph's inputs or outputs have the given types and ranks, in
// order; names are not compared, since exported names are accidents. Throws
// ModelError (signatureMismatch) naming the first difference.
void expectSignature(const OnnxGraph& graph, const std::vector<FeatureDescription>& features, bool inputs);

// Copies a result into the caller's backing for name when options hold one,
// and returns what the prediction should hand out under that name.
MultiArray deliverOutput(const std::string& name, const MultiArray& result, const PredictionOptions& options);

} // namespace platform
