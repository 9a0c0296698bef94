// A tiny real ONNX graph for tests that follow a model from the hub to a
// prediction: y = x + 1 over float32 [1, 4], written by the test tools'
// Python, and run with ONNX Runtime.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Writes the graph to path; false when the test tools are not installed.
bool writeAddOneGraph(const std::filesystem::path& path);

// Runs a graph of that signature once; throws when it cannot.
std::vector<float> runAddOneGraph(const std::filesystem::path& path, const std::vector<float>& input);

} // namespace testing_support
