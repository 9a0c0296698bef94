// The "parakeet-decoder" bundle: one step of the prediction network. Takes
// "targets" i32 [1, 1], "target_length" i32 [1], "h_in" and "c_in" f32
// [2, 1, 640]; gives "decoder" f32 [1, 640, 1], "h_out" and "c_out". The
// graph's exported names are accidents, so it is bound by position. Its
// outputs land in scratch arrays first and reach the caller's backings only
// after the run, because "h_out" may be backed by the very array given as
// "h_in". The step runs once per emitted token, on stepNetworkThreads().
//
// Every pass of the recogniser starts from the blank on zeroed states, and
// after each transcription it primes two states from token 0 on zeroed
// states: those steps always give the same results, so each runs once and
// is kept.
#pragma once

#include <vector>

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class ParakeetDecoderAdapter final : public ModelAdapter {
public:
    explicit ParakeetDecoderAdapter(std::shared_ptr<OnnxGraph> graph);
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
    MultiArray m_targets;
    MultiArray m_targetLength;
    MultiArray m_hidden;
    MultiArray m_cell;

    struct ZeroedStateStep {
        std::int32_t target;
        std::int32_t targetLength;
        std::vector<MultiArray> outputs; // the graph's four, in its order
    };
    std::vector<ZeroedStateStep> m_zeroedStateSteps; // the latest, a few at most
};

} // namespace platform
