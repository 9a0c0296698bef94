/*
 * Runs one step of the decoder network and translates between the caller's feature names and the
 * graph's. predict packs the request into four member arrays, then runs the graph or, for a step
 * from zeroed states that it has kept, replays the stored outputs; both ways end in deliverOutput.
 * The member arrays and the kept steps change during predict without a lock here, so calls on one
 * adapter must not overlap.
 */
#include "Platform/Inference/ParakeetDecoderAdapter.h"

#include <algorithm>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ParakeetAdapterSupport.h"

namespace platform {
namespace {

constexpr std::int64_t stateLayers = 2;
constexpr std::int64_t hiddenSize = 640;
const MultiArray::Shape stateShape { stateLayers, 1, hiddenSize };
// The blank that starts a pass and the token that primes the states.
constexpr size_t keptZeroedStateSteps = 2;

// A dense float array, every element zero (negative zeros included).
bool isZero(const MultiArray& array)
{
    // Walks the storage linearly, which is why the array must be dense. A NaN compares unequal to
    // zero, so such a state is not taken for a zeroed one.
    const auto* values = array.pointer<float>();
    return std::all_of(values, values + array.count(), [](float value) { return value == 0.0f; });
}

// A copy with storage of its own, so that neither the caller nor the next
// run can change what is kept.
MultiArray ownCopy(const MultiArray& array)
{
    auto copy = MultiArray::zeros(array.dataType(), array.shape());
    packInto(array, copy);
    return copy;
}

} // namespace

ParakeetDecoderAdapter::ParakeetDecoderAdapter(std::shared_ptr<OnnxGraph> graph)
    : m_graph(std::move(graph))
    , m_targets(MultiArray::zeros(ArrayDataType::int32, { 1, 1 }))
    , m_targetLength(MultiArray::zeros(ArrayDataType::int32, { 1 }))
    , m_hidden(MultiArray::zeros(ArrayDataType::float32, stateShape))
    , m_cell(MultiArray::zeros(ArrayDataType::float32, stateShape))
{
    using Type = ArrayDataType;
    // Checked once here, because predict passes its inputs and picks its outputs by position: a
    // graph with another order must fail at construction, not give wrong results later.
    expectSignature(*m_graph,
        { { "targets", Type::int32, { 1, 1 } }, { "target_length", Type::int32, { 1 } },
            { "hidden", Type::float32, stateShape }, { "cell", Type::float32, stateShape } },
        true);
    expectSignature(*m_graph,
        { { "outputs", Type::float32, { 1, hiddenSize, 1 } }, { "prednet_lengths", Type::int32, { -1 } },
            { "hidden", Type::float32, stateShape }, { "cell", Type::float32, stateShape } },
        false);
    // Callers see h_in and c_in for the graph's hidden and cell inputs, and h_out and c_out for
    // its outputs of those names; prednet_lengths is not offered.
    m_description.inputs = { { "targets", Type::int32, { 1, 1 } }, { "target_length", Type::int32, { 1 } },
        { "h_in", Type::float32, stateShape }, { "c_in", Type::float32, stateShape } };
    m_description.outputs = { { "decoder", Type::float32, { 1, hiddenSize, 1 } },
        { "h_out", Type::float32, stateShape }, { "c_out", Type::float32, stateShape } };
}

std::unique_ptr<ModelAdapter> ParakeetDecoderAdapter::make(const AdapterContext& context)
{
    return std::make_unique<ParakeetDecoderAdapter>(context.loadGraph(stepNetworkThreads()));
}

DictionaryFeatureProvider ParakeetDecoderAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
{
    // Narrowed before it is used, so the network's input and the key of a kept step are the same
    // number.
    const auto target = static_cast<std::int32_t>(requireScalar(input, "targets"));
    m_targets.setValue(0, target);
    const auto targetLength = static_cast<std::int32_t>(requireScalar(input, "target_length"));
    m_targetLength.setValue(0, targetLength);
    // requireArray checks type and rank, packInto the element count: 2 * 1 * 640 = 1280 floats for
    // each state.
    packInto(requireArray(input, "h_in", ArrayDataType::float32, 3), m_hidden);
    packInto(requireArray(input, "c_in", ArrayDataType::float32, 3), m_cell);

    // Tested on the packed members rather than the caller's arrays, which may have padded rows
    // that isZero cannot walk.
    const bool fromZeroedStates = isZero(m_hidden) && isZero(m_cell);
    const auto kept = std::find_if(m_zeroedStateSteps.begin(), m_zeroedStateSteps.end(),
        [&](const ZeroedStateStep& step) { return step.target == target && step.targetLength == targetLength; });
    std::vector<MultiArray> outputs;
    // With both states zero, target and target length are all that differs between runs, so they
    // identify the result. Any other state goes to the graph.
    if (fromZeroedStates && kept != m_zeroedStateSteps.end()) {
        for (const auto& output : kept->outputs)
            outputs.push_back(ownCopy(output));
    } else {
        // The graph allocates its outputs, so nothing it writes can overlap an
        // input while it runs; the backings are filled once it has finished.
        const std::vector<MultiArray> inputs { m_targets, m_targetLength, m_hidden, m_cell };
        // If the run throws, for example when cancelled, nothing has been stored yet and the kept
        // steps stay as they were.
        outputs = m_graph->run(inputs, stopToken);
        if (fromZeroedStates) {
            // The step stored first makes room, and a replay does not renew its place: with A and
            // B kept, C displaces A even if A was just used.
            if (m_zeroedStateSteps.size() == keptZeroedStateSteps)
                m_zeroedStateSteps.erase(m_zeroedStateSteps.begin());
            // All of the graph's outputs are stored in graph order, so the positions used below
            // hold for a replay as well.
            ZeroedStateStep step { target, targetLength, {} };
            for (const auto& output : outputs)
                step.outputs.push_back(ownCopy(output));
            m_zeroedStateSteps.push_back(std::move(step));
        }
    }
    DictionaryFeatureProvider result;
    // Position 1 is prednet_lengths, which is skipped; the states follow at 2 and 3.
    result.set("decoder", deliverOutput("decoder", outputs[0], options));
    result.set("h_out", deliverOutput("h_out", outputs[2], options));
    result.set("c_out", deliverOutput("c_out", outputs[3], options));
    return result;
}

} // namespace platform
