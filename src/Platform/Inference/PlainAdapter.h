// The adapter of graphs whose features already carry the names, types and
// shapes that their callers use: features pass through by name.
#pragma once

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class PlainAdapter final : public ModelAdapter {
public:
    explicit PlainAdapter(std::shared_ptr<OnnxGraph> graph);
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
};

} // namespace platform
