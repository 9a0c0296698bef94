/*
 * Runs the joint network on one encoder step and one decoder step and reduces its scores to a
 * token, a probability and a duration. The constructor takes the score count from the graph,
 * because the score array and the expected signature both depend on it. predict packs its inputs
 * into arrays kept between calls, has the graph fill the kept score array, and leaves the choice
 * to JointDecision::fromScores. As successive calls share these arrays, two calls on one adapter
 * must not overlap.
 */
#include "Platform/Inference/ParakeetJointAdapter.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Core>
#include <fmt/format.h>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ParakeetAdapterSupport.h"

namespace platform {
namespace {

constexpr std::int64_t encoderWidth = 1024;
constexpr std::int64_t decoderWidth = 640;

std::int64_t scoresOf(const OnnxGraph& graph)
{
    const auto& outputs = graph.outputs();
    // A missing output or an empty shape becomes -1 and fails the check below, as does an open
    // last dimension. The least count accepted is 7: five durations and two tokens, one of them
    // the blank.
    const auto count = outputs.empty() || outputs[0].shape.empty() ? -1 : outputs[0].shape.back();
    if (count <= ParakeetJointAdapter::durationCount + 1)
        throw ModelError(ModelError::Kind::signatureMismatch,
            fmt::format("{}: the joint network must give a fixed number of scores above {}",
                graph.file().filename().string(), ParakeetJointAdapter::durationCount + 1));
    return count;
}

} // namespace

JointDecision JointDecision::fromScores(std::span<const float> scores, std::int64_t durationCount)
{
    // scores must be longer than durationCount, so that a token is left to choose. For {1, 3, 2,
    // 0, 4, 1, 4, 0} and 5 durations, the tokens are {1, 3, 2}: token 1 wins with 1 / (e^-2 + 1 +
    // e^-1), about 0.67, and the duration is 1, the first of the two 4s.
    const auto tokens = scores.subspan(0, scores.size() - static_cast<size_t>(durationCount));
    const auto durations = scores.subspan(tokens.size());
    // The softmax runs once per frame over every token, so each of its
    // passes is one that vectorises: the highest score on its own (Eigen's
    // search for its index compares one element at a time), Eigen's
    // exponential evaluated on its own (cast to double in the same
    // expression it falls back to one call per element), and the sum in
    // float over short blocks whose totals are added in double.
    const Eigen::Map<const Eigen::ArrayXf> logits(tokens.data(), static_cast<Eigen::Index>(tokens.size()));
    const float highest = logits.maxCoeff();
    // highest is copied from one of these scores, so an exact comparison finds it; among equal
    // scores the lowest id wins.
    const auto first = std::find(tokens.begin(), tokens.end(), highest);
    const auto best = first == tokens.end() ? 0 : first - tokens.begin(); // a score that is not a number
    // Keeps its storage from step to step, one buffer per thread, so that a step need not
    // allocate.
    thread_local Eigen::ArrayXf exponentials;
    // With the highest score subtracted, the largest exponential is 1 and finite scores cannot
    // overflow. The best token's share is therefore simply 1 / sum.
    exponentials = (logits - highest).exp();
    constexpr Eigen::Index block = 256;
    double sum = 0;
    // The last block may be short: 8193 tokens make 32 blocks of 256 and one of 1.
    for (Eigen::Index start = 0; start < exponentials.size(); start += block)
        sum += exponentials.segment(start, std::min(block, exponentials.size() - start)).sum();
    const auto longest = std::max_element(durations.begin(), durations.end());
    return { static_cast<std::int32_t>(best), static_cast<float>(1.0 / sum),
        static_cast<std::int32_t>(longest - durations.begin()) };
}

// Members are initialised in the order of their declaration, so m_graph is set before scoresOf
// reads it, and m_scoreCount before it sizes m_scores. The parameter has been moved from by then.
ParakeetJointAdapter::ParakeetJointAdapter(std::shared_ptr<OnnxGraph> graph)
    : m_graph(std::move(graph))
    , m_scoreCount(scoresOf(*m_graph))
    , m_encoderStep(MultiArray::zeros(ArrayDataType::float32, { 1, encoderWidth, 1 }))
    , m_decoderStep(MultiArray::zeros(ArrayDataType::float32, { 1, decoderWidth, 1 }))
    , m_scores(MultiArray::zeros(ArrayDataType::float32, { 1, 1, 1, m_scoreCount }))
{
    using Type = ArrayDataType;
    expectSignature(*m_graph,
        { { "encoder_outputs", Type::float32, { 1, encoderWidth, 1 } },
            { "decoder_outputs", Type::float32, { 1, decoderWidth, 1 } } },
        true);
    expectSignature(*m_graph, { { "outputs", Type::float32, { 1, 1, 1, m_scoreCount } } }, false);
    m_description.inputs = { { "encoder_step", Type::float32, { 1, encoderWidth, 1 } },
        { "decoder_step", Type::float32, { 1, decoderWidth, 1 } } };
    m_description.outputs = { { "token_id", Type::int32, { 1, 1, 1 } }, { "token_prob", Type::float32, { 1, 1, 1 } },
        { "duration", Type::int32, { 1, 1, 1 } } };
}

std::unique_ptr<ModelAdapter> ParakeetJointAdapter::make(const AdapterContext& context)
{
    return std::make_unique<ParakeetJointAdapter>(context.loadGraph(stepNetworkThreads()));
}

DictionaryFeatureProvider ParakeetJointAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
{
    packInto(requireArray(input, "encoder_step", ArrayDataType::float32, 3), m_encoderStep);
    packInto(requireArray(input, "decoder_step", ArrayDataType::float32, 3), m_decoderStep);
    const std::vector<MultiArray> inputs { m_encoderStep, m_decoderStep };
    // The decision below reads m_scores, not outputs, so it relies on this entry sharing the
    // storage of m_scores.
    std::vector<MultiArray> outputs { m_scores };
    m_graph->run(inputs, outputs, stopToken);

    const auto decision = JointDecision::fromScores(
        std::span<const float>(m_scores.pointer<float>(), static_cast<size_t>(m_scoreCount)), durationCount);
    auto token = MultiArray::zeros(ArrayDataType::int32, { 1, 1, 1 });
    auto probability = MultiArray::zeros(ArrayDataType::float32, { 1, 1, 1 });
    auto duration = MultiArray::zeros(ArrayDataType::int32, { 1, 1, 1 });
    token.setValue(0, decision.token);
    probability.setValue(0, decision.probability);
    duration.setValue(0, decision.duration);
    DictionaryFeatureProvider result;
    result.set("token_id", deliverOutput("token_id", token, options));
    result.set("token_prob", deliverOutput("token_prob", probability, options));
    result.set("duration", deliverOutput("duration", duration, options));
    return result;
}

} // namespace platform
