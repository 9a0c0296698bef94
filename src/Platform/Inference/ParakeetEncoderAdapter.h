// The "parakeet-encoder" bundle: the conformer encoder graph, given "mel"
// f32 [1, 128, T] and "mel_length" i32 [1], giving "encoder" f32 [1, 1024, T']
// and "encoder_length" i32 [1]. The graph (inputs f32 [B,128,T] and i64 [B],
// outputs f32 [B,1024,T'] and i64 [B]) is bound by position and runs on the
// physical cores that the process may use.
#pragma once

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class ParakeetEncoderAdapter final : public ModelAdapter {
public:
    explicit ParakeetEncoderAdapter(std::shared_ptr<OnnxGraph> graph);
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
};

} // namespace platform
