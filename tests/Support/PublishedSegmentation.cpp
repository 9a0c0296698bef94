/*
 * Wraps the fetched network in a small model bundle and loads it: the graph is copied into a new
 * folder and a manifest written beside it, which the loader then reads.
 */
#include "Support/PublishedSegmentation.h"

#include <fstream>

#include "Platform/Inference/ModelManifest.h"

namespace testing_support {

std::filesystem::path publishedSegmentationNetwork(const std::filesystem::path& fixtures)
{
    return fixtures / "segmentation-3.0/model.onnx";
}

std::shared_ptr<platform::CompiledModel> loadPublishedSegmentation(
    const std::filesystem::path& fixtures, const std::filesystem::path& folder)
{
    // A manifest names no graph outside its own folder, so the graph is copied in.
    const auto bundle = folder / "Segmentation.mlmodelc";
    std::filesystem::create_directories(bundle);
    // Throws if the bundle already holds a graph, so each call needs a fresh folder.
    std::filesystem::copy_file(publishedSegmentationNetwork(fixtures), bundle / "model.onnx");
    // The temporary stream closes at the end of this statement, so the manifest is on disk before
    // load() reads it.
    std::ofstream(bundle / platform::ModelManifest::fileName)
        << platform::ModelManifest::make("plain", "model.onnx", { { "features", { { "input_values", "audio" } } } });
    return platform::CompiledModel::load(bundle, {});
}

} // namespace testing_support
