// The small JSON manifest inside a model bundle (its coremldata.bin): which
// adapter serves the bundle and which graph file it runs.
//   {"format": "tessivar-model", "version": 1, "adapter": "plain", "graph": "model.onnx"}
// The graph path is relative to the bundle; it may reach a sibling bundle
// ("../other.mlmodelc/model.onnx") but never leave the folder that holds it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

struct ModelManifest {
    static constexpr const char* fileName = "coremldata.bin";

    std::string adapter;
    std::optional<std::filesystem::path> graph; // resolved, inside the bundle's parent folder
    nlohmann::json settings; // the whole object, for adapter-specific keys

    // Reads and checks bundle/coremldata.bin. Throws ModelError (invalidManifest).
    static ModelManifest read(const std::filesystem::path& bundle);

    // The manifest text for an adapter and a graph path relative to the bundle.
    static std::string make(const std::string& adapter, const std::optional<std::string>& graph,
        const nlohmann::json& extraSettings = nlohmann::json::object());
};

} // namespace platform
