// The "parakeet-joint" bundle: the joint network and the greedy choice over
// its scores. Takes "encoder_step" f32 [1, 1024, 1] and "decoder_step" f32
// [1, 640, 1] (padded rows are packed); gives "token_id" (the best of the
// first K - 5 scores: the tokens and the blank), "token_prob" (its softmax
// probability among those) and "duration" (the best of the last five), each
// one element [1, 1, 1]. K comes from the graph: 8198 for v3, 1030 for v2.
#pragma once

#include <span>

#include "Platform/Inference/ModelAdapter.h"

namespace platform {

class ParakeetJointAdapter final : public ModelAdapter {
public:
    static constexpr std::int64_t durationCount = 5;

    explicit ParakeetJointAdapter(std::shared_ptr<OnnxGraph> graph);
    static std::unique_ptr<ModelAdapter> make(const AdapterContext& context);

    const ModelDescription& description() const override { return m_description; }
    DictionaryFeatureProvider predict(
        const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken) override;

    // The scores per step (K), and the blank's id (K - 6).
    std::int64_t scoreCount() const { return m_scoreCount; }
    std::int64_t blankId() const { return m_scoreCount - durationCount - 1; }

private:
    std::shared_ptr<OnnxGraph> m_graph;
    ModelDescription m_description;
    std::int64_t m_scoreCount;
    MultiArray m_encoderStep;
    MultiArray m_decoderStep;
    MultiArray m_scores;
};

// The greedy decision over one step's scores: the best token (tokens and
// blank), its softmax probability among them, and the best duration index.
struct JointDecision {
    std::int32_t token;
    float probability;
    std::int32_t duration;

    static JointDecision fromScores(std::span<const float> scores, std::int64_t durationCount);
};

} // namespace platform
