/*
 * Turns one batch of mel frames into encoder frames with a single run of the graph. The
 * constructor checks the graph's signature and publishes the narrower description that callers
 * see, with a batch of one and 32-bit lengths. predict drops the padding after the valid frames,
 * runs the graph with a 64-bit length, and limits the length that comes back before both results
 * pass through deliverOutput. With no valid frame it answers without a run.
 */
#include "Platform/Inference/ParakeetEncoderAdapter.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ParakeetAdapterSupport.h"

namespace platform {
namespace {

constexpr std::int64_t melBands = 128;
constexpr std::int64_t hiddenSize = 1024;

} // namespace

ParakeetEncoderAdapter::ParakeetEncoderAdapter(std::shared_ptr<OnnxGraph> graph)
    : m_graph(std::move(graph))
{
    using Type = ArrayDataType;
    // The last argument is true for the inputs and false for the outputs; -1 is a dimension left
    // open.
    expectSignature(
        *m_graph, { { "audio_signal", Type::float32, { -1, melBands, -1 } }, { "length", Type::int64, { -1 } } }, true);
    expectSignature(*m_graph,
        { { "outputs", Type::float32, { -1, hiddenSize, -1 } }, { "encoded_lengths", Type::int64, { -1 } } }, false);
    m_description.inputs = { { "mel", Type::float32, { 1, melBands, -1 } }, { "mel_length", Type::int32, { 1 } } };
    m_description.outputs
        = { { "encoder", Type::float32, { 1, hiddenSize, -1 } }, { "encoder_length", Type::int32, { 1 } } };
}

std::unique_ptr<ModelAdapter> ParakeetEncoderAdapter::make(const AdapterContext& context)
{
    return std::make_unique<ParakeetEncoderAdapter>(context.loadGraph(availablePhysicalCores()));
}

DictionaryFeatureProvider ParakeetEncoderAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
{
    const auto mel = requireArray(input, "mel", ArrayDataType::float32, 3);
    if (mel.shape()[0] != 1 || mel.shape()[1] != melBands)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("mel must be [1, {}, T], not [{}]", melBands, fmt::join(mel.shape(), ", ")));
    // A length outside the array is clamped so that the copy below stays inside it: with T = 300,
    // a mel_length of 320 gives 300 and -1 gives 0.
    const auto frames = std::clamp<std::int64_t>(requireScalar(input, "mel_length"), 0, mel.shape()[2]);

    DictionaryFeatureProvider result;
    auto encoderLength = MultiArray::zeros(ArrayDataType::int32, { 1 });
    if (frames == 0) {
        // No audio frame: nothing for the network to hear, and nothing to decode.
        result.set("encoder",
            deliverOutput("encoder", MultiArray::zeros(ArrayDataType::float32, { 1, hiddenSize, 0 }), options));
        result.set("encoder_length", deliverOutput("encoder_length", encoderLength, options));
        return result;
    }
    // Only the valid frames reach the network.
    auto features = MultiArray::zeros(ArrayDataType::float32, { 1, melBands, frames });
    float* target = features.pointer<float>();
    const float* source = mel.pointer<float>();
    // The source is read by its strides, as its rows may be padded, while the target is dense:
    // with 300 valid frames, band 2 starts at element 600.
    for (std::int64_t band = 0; band < melBands; ++band) {
        for (std::int64_t frame = 0; frame < frames; ++frame)
            target[band * frames + frame] = source[band * mel.strides()[1] + frame * mel.strides()[2]];
    }
    auto length = MultiArray::zeros(ArrayDataType::int64, { 1 });
    length.setValue(0, static_cast<double>(frames));
    const std::vector<MultiArray> inputs { features, length };
    auto outputs = m_graph->run(inputs, stopToken,
        options.releaseWorkingMemory ? OnnxGraph::WorkingMemory::released : OnnxGraph::WorkingMemory::kept);
    // The signature leaves batch and time open, so the shape of this result is checked before its
    // third dimension is used.
    if (outputs[0].shape().size() != 3 || outputs[0].shape()[0] != 1 || outputs[0].shape()[1] != hiddenSize)
        throw ModelError(ModelError::Kind::predictionFailed,
            fmt::format("the encoder gave [{}], not [1, {}, T]", fmt::join(outputs[0].shape(), ", "), hiddenSize));
    // Limited to the frames present, so that encoder_length never points past the encoder array,
    // which itself is delivered at its full length.
    const auto valid
        = std::clamp<std::int64_t>(static_cast<std::int64_t>(outputs[1].value(0)), 0, outputs[0].shape()[2]);
    encoderLength.setValue(0, static_cast<double>(valid));
    result.set("encoder", deliverOutput("encoder", outputs[0], options));
    result.set("encoder_length", deliverOutput("encoder_length", encoderLength, options));
    return result;
}

} // namespace platform
