// The adapter of graphs whose features already carry the types and shapes
// that their callers use: features pass through by name. A manifest may give
// a graph's inputs and outputs the names its callers know,
//   "features": {"input_values": "audio"}
// mapping the graph's name to the caller's.
#pragma once

#include <map>
#include <string>

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class PlainAdapter final : public ModelAdapter {
public:
    explicit PlainAdapter(std::shared_ptr<OnnxGraph> graph, const std::map<std::string, std::string>& names = {});
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
};

} // namespace platform
