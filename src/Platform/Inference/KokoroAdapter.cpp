/*
 * Runs a speech graph behind fixed feature names. make() reads the id limit from the manifest and
 * loads the graph; the constructor checks the graph's signature and builds the description from
 * it. predict() checks the caller's arrays, cuts the ids to the mask, passes ids, voice and speed
 * to the graph in that order, and wraps the waveform as one row. It changes no member, which is
 * what lets predictions overlap.
 */
#include "Platform/Inference/KokoroAdapter.h"

#include <algorithm>

#include <fmt/format.h>

#include "Platform/Inference/ModelError.h"

namespace platform {
namespace {

constexpr std::int64_t randomPhaseCount = 9;

// Absence, a value that is no array and a wrong element type all end in the same error, so callers
// can read the array as the type they asked for.
MultiArray requiredArray(const FeatureProvider& input, const std::string& name, ArrayDataType type)
{
    auto array = input.array(name);
    if (!array || array->dataType() != type)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("the input {} is missing or not {}", name, dataTypeName(type)));
    return *array;
}

// The ids the mask marks, as the graph's 64-bit integers.
MultiArray spokenIds(const MultiArray& ids, const MultiArray& mask)
{
    if (ids.count() != mask.count())
        throw ModelError(ModelError::Kind::missingFeature, "input_ids and attention_mask differ in length");
    // Only the leading run of marked ids counts: a mask of 1, 1, 0, 1 gives two ids, and the last
    // mark is ignored.
    std::int64_t count = 0;
    while (count < mask.count() && mask.value(count) != 0)
        ++count;
    // At least one id is needed, and the upper bound is the graph's limit, not the width that the
    // description declares.
    if (count < 1 || count > KokoroAdapter::largestInputIds)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("the attention mask marks {} ids, not 1 to {}", count, KokoroAdapter::largestInputIds));
    auto spoken = MultiArray::zeros(ArrayDataType::int64, { 1, count });
    auto* values = spoken.pointer<std::int64_t>();
    for (std::int64_t index = 0; index < count; ++index)
        values[index] = static_cast<std::int64_t>(ids.value(index));
    return spoken;
}

} // namespace

KokoroAdapter::KokoroAdapter(std::shared_ptr<OnnxGraph> graph, int maxInputIds)
    : m_graph(std::move(graph))
{
    // Must come first: it proves that there are three inputs and that the second has two axes,
    // which the style width below relies on. A size of -1 accepts any size.
    expectSignature(*m_graph,
        { { "input_ids", ArrayDataType::int64, { 1, -1 } }, { "style", ArrayDataType::float32, { 1, -1 } },
            { "speed", ArrayDataType::float32, { 1 } } },
        true);
    const auto& outputs = m_graph->outputs();
    if (outputs.size() != 1 || outputs[0].dataType != ArrayDataType::float32)
        throw ModelError(ModelError::Kind::signatureMismatch,
            fmt::format("{} must give one float waveform", m_graph->file().filename().string()));
    // A graph exported with an open style axis reports no positive size; 256 is then assumed.
    m_styleWidth = m_graph->inputs()[1].shape[1] > 0 ? m_graph->inputs()[1].shape[1] : 256;
    const std::int64_t width = maxInputIds;
    m_description.inputs = {
        { "input_ids", ArrayDataType::int32, { 1, width } },
        { "attention_mask", ArrayDataType::int32, { 1, width } },
        { "ref_s", ArrayDataType::float32, { 1, m_styleWidth } },
        { "random_phases", ArrayDataType::float32, { 1, randomPhaseCount } },
    };
    m_description.outputs = {
        { "audio", ArrayDataType::float32, { 1, -1 } },
        { "audio_length_samples", ArrayDataType::int64, { 1 } },
    };
}

std::unique_ptr<ModelAdapter> KokoroAdapter::make(const AdapterContext& context)
{
    // Stays in force when the setting is absent or not an integer; only an integer out of range is
    // an error.
    int maxInputIds = defaultMaxInputIds;
    if (const auto setting = context.manifest.settings.find("max_input_ids");
        setting != context.manifest.settings.end() && setting->is_number_integer())
        maxInputIds = setting->get<int>();
    if (maxInputIds < 2 || maxInputIds > largestInputIds)
        throw ModelError(ModelError::Kind::invalidManifest,
            fmt::format("The model {} declares {} input ids, not 2 to {}", context.bundle.filename().string(),
                maxInputIds, largestInputIds));
    // The synthesiser speaks two chunks at once on this one graph, and its
    // two runs share the graph's pool of threads: one pool over all the
    // cores lets a run that is alone (the first, the last) use them all, and
    // two runs fill each other's sequential steps.
    const int threads = availablePhysicalCores();
    // The thread count is only a default: loadGraph() prefers a positive count from the
    // configuration.
    return std::make_unique<KokoroAdapter>(context.loadGraph(threads), maxInputIds);
}

DictionaryFeatureProvider KokoroAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
{
    const MultiArray ids = requiredArray(input, "input_ids", ArrayDataType::int32);
    const MultiArray mask = requiredArray(input, "attention_mask", ArrayDataType::int32);
    const MultiArray style = requiredArray(input, "ref_s", ArrayDataType::float32);
    // Only the number of elements matters, since the voice is given the shape [1, width] below
    // whatever shape it came in.
    if (style.count() != m_styleWidth)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("ref_s holds {} numbers, not {}", style.count(), m_styleWidth));
    auto speed = MultiArray::zeros(ArrayDataType::float32, { 1 });
    speed.setValue(0, 1.0);
    // The reshaped voice is described with dense strides over the data of this array, so the style
    // goes through denseArray() first; its owner is passed along with the pointer.
    const MultiArray dense = denseArray(style);
    const MultiArray voice(dense.data(), dense.capacityBytes(), ArrayDataType::float32, { 1, m_styleWidth },
        MultiArray::denseStrides({ 1, m_styleWidth }), dense.owner());
    // The order is that of the signature checked in the constructor: ids, style, speed. Names play
    // no part.
    const std::vector<MultiArray> graphInputs { spokenIds(ids, mask), voice, speed };
    auto outputs = m_graph->run(graphInputs, stopToken);
    const MultiArray& waveform = outputs[0];
    const std::int64_t samples = waveform.count();
    // The same samples under the shape [1, samples], whatever rank the graph gave them; the
    // constructor checks only the output's type.
    MultiArray audio(waveform.data(), waveform.capacityBytes(), ArrayDataType::float32, { 1, samples },
        MultiArray::denseStrides({ 1, samples }), waveform.owner());
    DictionaryFeatureProvider result;
    // This may be the caller's own backing array instead of the graph's output.
    result.set("audio", deliverOutput("audio", audio, options));
    result.set("audio_length_samples", samples);
    return result;
}

} // namespace platform
