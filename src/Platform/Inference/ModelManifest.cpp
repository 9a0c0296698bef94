/*
 * Reads, checks and writes the JSON manifest of a model bundle. read() parses the text, checks the
 * keys one after another and resolves the graph path; a check that fails leaves through refuse(),
 * so the caller gets one kind of error that names the bundle. make() writes the keys that read()
 * demands.
 */
#include "Platform/Inference/ModelManifest.h"

#include <fmt/format.h>

#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/ModelError.h"

namespace platform {
namespace {

constexpr const char* formatName = "tessivar-model";
constexpr int formatVersion = 1;

[[noreturn]] void refuse(const std::filesystem::path& bundle, const std::string& reason)
{
    throw ModelError(ModelError::Kind::invalidManifest,
        fmt::format("The model {} is damaged: {}", bundle.filename().string(), reason));
}

// True when path lies inside folder once both are resolved (symbolic links included).
bool liesInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code error;
    // The weak form accepts a path whose end does not exist, so a missing graph file is not
    // refused here.
    auto resolvedFolder = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    auto resolvedPath = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    // Compares whole path elements, not text: from /models, the path /models/a/g.onnx gives
    // "a/g.onnx" and passes, while /models2/g.onnx gives "../models2/g.onnx" and fails. The folder
    // itself gives "." and fails too.
    auto relative = resolvedPath.lexically_relative(resolvedFolder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

ModelManifest ModelManifest::read(const std::filesystem::path& bundle)
{
    std::string text;
    try {
        text = readFile(bundle / fileName);
    } catch (const FileError& error) {
        refuse(bundle, error.what());
    }
    // The false turns a syntax error into a discarded value, which the next check refuses, instead
    // of a JSON exception.
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        refuse(bundle, "its manifest is not a JSON object");
    if (!object.contains("format") || object["format"] != formatName)
        refuse(bundle, "its manifest is not a Tessivar model manifest");
    // The type is tested as well because the JSON library holds 1.0 equal to 1.
    if (!object.contains("version") || !object["version"].is_number_integer() || object["version"] != formatVersion)
        refuse(bundle, "its manifest has a version this build does not read");
    if (!object.contains("adapter") || !object["adapter"].is_string())
        refuse(bundle, "its manifest names no adapter");

    ModelManifest manifest;
    manifest.adapter = object["adapter"].get<std::string>();
    // A manifest without a graph is valid and leaves the field empty.
    if (object.contains("graph")) {
        if (!object["graph"].is_string() || object["graph"].get<std::string>().empty())
            refuse(bundle, "its graph is not a file name");
        auto relative = std::filesystem::path(object["graph"].get<std::string>());
        if (relative.is_absolute())
            refuse(bundle, "its graph path is absolute");
        // The check runs on the same normalised path that is stored.
        auto graph = (bundle / relative).lexically_normal();
        if (!liesInside(graph, bundle.parent_path()))
            refuse(bundle, "its graph lies outside the model folder");
        manifest.graph = graph;
    }
    // Moved last, since the checks above still read the object.
    manifest.settings = std::move(object);
    return manifest;
}

std::string ModelManifest::make(
    const std::string& adapter, const std::optional<std::string>& graph, const nlohmann::json& extraSettings)
{
    nlohmann::json object = { { "format", formatName }, { "version", formatVersion }, { "adapter", adapter } };
    if (graph)
        object["graph"] = *graph;
    // Extra settings go in last, so one named "graph" or "adapter" replaces the value set above.
    for (const auto& [key, value] : extraSettings.items())
        object[key] = value;
    return object.dump();
}

} // namespace platform
