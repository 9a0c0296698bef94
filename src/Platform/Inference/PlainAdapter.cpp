/*
 * Serves a graph without knowing what its features mean. The description is taken from the graph,
 * with names replaced where the manifest asks for it. predict looks up each input by its public
 * name, converts it to what the graph takes, runs the graph and stores the outputs under their
 * public names. Renaming keeps the order of the features, and the binding by position rests on
 * that.
 */
#include "Platform/Inference/PlainAdapter.h"

#include <fmt/format.h>

#include "Platform/Inference/ModelError.h"

namespace platform {
namespace {

// A feature as the graph wants it: a dense array of the graph's type. Plain
// numbers become arrays of the input's shape when that shape holds one element.
MultiArray inputArray(const FeatureValue& value, const FeatureDescription& feature)
{
    if (const auto* array = std::get_if<MultiArray>(&value)) {
        if (array->dataType() == feature.dataType)
            return denseArray(*array);
        // The types differ, so the elements are converted one by one into a new array of the same
        // shape.
        auto converted = MultiArray::zeros(feature.dataType, array->shape());
        for (std::int64_t index = 0; index < array->count(); ++index)
            converted.setValue(index, array->value(index));
        return converted;
    }
    double number = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        number = static_cast<double>(*integer);
    else if (const auto* real = std::get_if<double>(&value))
        number = *real;
    else
        throw ModelError(ModelError::Kind::missingFeature, fmt::format("feature {} must be a number", feature.name));
    // An open dimension counts as 1, so a plain number fits [-1, 1], while [1, 3] holds three
    // elements and is refused below.
    MultiArray::Shape shape;
    for (auto dimension : feature.shape)
        shape.push_back(dimension < 0 ? 1 : dimension);
    auto array = MultiArray::zeros(feature.dataType, shape);
    if (array.count() != 1)
        throw ModelError(ModelError::Kind::missingFeature, fmt::format("feature {} must be an array", feature.name));
    array.setValue(0, number);
    return array;
}

std::vector<FeatureDescription> renamed(
    std::vector<FeatureDescription> features, const std::map<std::string, std::string>& names)
{
    // A feature that the map doesn't mention keeps the graph's name, and an entry that matches no
    // feature has no effect.
    for (auto& feature : features)
        if (auto name = names.find(feature.name); name != names.end())
            feature.name = name->second;
    return features;
}

// The manifest's "features" object; anything else in its place is refused.
std::map<std::string, std::string> featureNames(const AdapterContext& context)
{
    std::map<std::string, std::string> names;
    // Without the setting the map is empty, and every feature keeps its name.
    const auto found = context.manifest.settings.find("features");
    if (found == context.manifest.settings.end())
        return names;
    if (!found->is_object())
        throw ModelError(ModelError::Kind::invalidManifest,
            fmt::format("The model {} is damaged: its features are not an object", context.bundle.filename().string()));
    for (const auto& [graphName, name] : found->items()) {
        if (!name.is_string())
            throw ModelError(ModelError::Kind::invalidManifest,
                fmt::format("The model {} is damaged: the feature {} is not renamed to a text",
                    context.bundle.filename().string(), graphName));
        names.emplace(graphName, name.get<std::string>());
    }
    return names;
}

} // namespace

PlainAdapter::PlainAdapter(std::shared_ptr<OnnxGraph> graph, const std::map<std::string, std::string>& names)
    : m_graph(std::move(graph))
{
    m_description.inputs = renamed(m_graph->inputs(), names);
    m_description.outputs = renamed(m_graph->outputs(), names);
}

std::unique_ptr<ModelAdapter> PlainAdapter::make(const AdapterContext& context)
{
    // The names are read before the graph is loaded, so a damaged manifest is refused without the
    // cost of loading.
    auto names = featureNames(context);
    return std::make_unique<PlainAdapter>(context.loadGraph(availablePhysicalCores()), names);
}

DictionaryFeatureProvider PlainAdapter::predict(
    const FeatureProvider& input, const PredictionOptions& options, std::stop_token stopToken)
{
    std::vector<MultiArray> inputs;
    // Follows the order of the description, which is the graph's own, because run receives the
    // arrays without names. An input that is missing stops the call before the graph runs.
    for (const auto& feature : m_description.inputs) {
        auto value = input.featureValue(feature.name);
        if (!value)
            throw ModelError(ModelError::Kind::missingFeature, fmt::format("the input {} is missing", feature.name));
        inputs.push_back(inputArray(*value, feature));
    }
    auto outputs = m_graph->run(inputs, stopToken);
    DictionaryFeatureProvider result;
    for (size_t index = 0; index < outputs.size(); ++index) {
        // Output number index takes the name at the same place in the description, so both lists
        // must keep the graph's order.
        const auto& name = m_description.outputs[index].name;
        result.set(name, deliverOutput(name, outputs[index], options));
    }
    return result;
}

} // namespace platform
