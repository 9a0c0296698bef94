// The published speaker-segmentation network that scripts/setup fetches into
// the test fixtures, served under the names the segmentation stage uses.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Inference/CompiledModel.h"

namespace testing_support {

// fixtures/segmentation-3.0/model.onnx; it may be missing.
std::filesystem::path publishedSegmentationNetwork(const std::filesystem::path& fixtures);

// A bundle in folder, with a manifest of its own, that renames the graph's
// input to "audio". Throws platform::ModelError.
std::shared_ptr<platform::CompiledModel> loadPublishedSegmentation(
    const std::filesystem::path& fixtures, const std::filesystem::path& folder);

} // namespace testing_support
