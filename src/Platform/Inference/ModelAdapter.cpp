/*
 * Holds the steps that adapters share around a graph: loading it from the manifest, checking its
 * signature and handing out results. An adapter loads through its context, checks the signature
 * once before it relies on positions or axes, and passes each result through deliverOutput(),
 * which puts it into the caller's array if there is one. Failures are thrown as ModelError with a
 * kind.
 */
#include "Platform/Inference/ModelAdapter.h"

#include <fmt/format.h>

#include "Platform/Inference/ModelError.h"

namespace platform {

std::shared_ptr<OnnxGraph> AdapterContext::loadGraph(int defaultThreads) const
{
    if (!manifest.graph)
        throw ModelError(ModelError::Kind::invalidManifest,
            fmt::format("The model {} names no network", bundle.filename().string()));
    // Zero or a negative count in the configuration means that the choice is left to the adapter.
    const int threads = configuration.threads > 0 ? configuration.threads : defaultThreads;
    return OnnxGraph::load(*manifest.graph, threads);
}

void expectSignature(const OnnxGraph& graph, const std::vector<FeatureDescription>& features, bool inputs)
{
    const auto& actual = inputs ? graph.inputs() : graph.outputs();
    const char* side = inputs ? "inputs" : "outputs";
    // The counts must agree before the loop, which indexes both lists with one index.
    if (actual.size() != features.size())
        throw ModelError(ModelError::Kind::signatureMismatch,
            fmt::format(
                "{} has {} {}, expected {}", graph.file().filename().string(), actual.size(), side, features.size()));
    for (size_t index = 0; index < features.size(); ++index) {
        const auto& want = features[index];
        const auto& have = actual[index];
        // Equal ranks are also what lets the axis loop below index both shapes.
        if (have.dataType != want.dataType || have.shape.size() != want.shape.size())
            throw ModelError(ModelError::Kind::signatureMismatch,
                fmt::format("{}: {} {} ({}) is {} of rank {}, expected {} of rank {}", graph.file().filename().string(),
                    side, index, have.name, dataTypeName(have.dataType), have.shape.size(), dataTypeName(want.dataType),
                    want.shape.size()));
        for (size_t axis = 0; axis < want.shape.size(); ++axis) {
            // A negative size on either side matches anything: an expected [1, -1] accepts [1,
            // 256] and [-1, 256] but not [2, 256].
            if (want.shape[axis] >= 0 && have.shape[axis] >= 0 && want.shape[axis] != have.shape[axis])
                throw ModelError(ModelError::Kind::signatureMismatch,
                    fmt::format("{}: {} {} ({}) has size {} on axis {}, expected {}", graph.file().filename().string(),
                        side, index, have.name, have.shape[axis], axis, want.shape[axis]));
        }
    }
}

MultiArray deliverOutput(const std::string& name, const MultiArray& result, const PredictionOptions& options)
{
    auto backing = options.outputBackings.find(name);
    if (backing == options.outputBackings.end())
        return result;
    MultiArray target = backing->second;
    // Only the element counts are compared, so a backing of shape [n] can take a result of shape
    // [1, n].
    if (target.count() != result.count())
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("the backing of {} holds {} elements, the result {}", name, target.count(), result.count()));
    // The bulk copy reads the result as one run of floats, so it needs a contiguous result and
    // floats on both sides. Other combinations go element by element through value() and
    // setValue().
    if (target.dataType() == ArrayDataType::float32 && result.dataType() == ArrayDataType::float32
        && result.isContiguous()) {
        target.assign(std::span<const float>(result.pointer<float>(), static_cast<size_t>(result.count())));
    } else {
        for (std::int64_t index = 0; index < result.count(); ++index)
            target.setValue(index, result.value(index));
    }
    return target;
}

} // namespace platform
