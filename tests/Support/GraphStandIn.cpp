/*
 * Builds a one-node ONNX model by running a Python script through the shell, then loads such a
 * file and evaluates it on the CPU. The two functions share only the file at the given path.
 */
#include "Support/GraphStandIn.h"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include <onnxruntime_cxx_api.h>

namespace testing_support {

bool writeAddOneGraph(const std::filesystem::path& path)
{
    const char* python = std::getenv("TESSIVAR_TEST_PYTHON");
    if (python == nullptr || !std::filesystem::exists(python))
        return false;
    // The script stands between single quotes in the shell command, so its text may use double
    // quotes only.
    const std::string script = R"(
import sys, onnx
from onnx import helper, TensorProto
x = helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 4])
y = helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 4])
one = helper.make_tensor("one", TensorProto.FLOAT, [1], [1.0])
graph = helper.make_graph([helper.make_node("Add", ["x", "one"], ["y"])], "add_one", [x], [y], [one])
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)])
model.ir_version = 8
onnx.save(model, sys.argv[1])
)";
    const std::string command = std::string(python) + " -c '" + script + "' '" + path.string() + "'";
    // The exit status alone is not enough; the file must also be there.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

std::vector<float> runAddOneGraph(const std::filesystem::path& path, const std::vector<float>& input)
{
    // One environment serves the later calls too; it has to outlive each session made from it.
    static Ort::Env environment(ORT_LOGGING_LEVEL_WARNING, "tests");
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(1);
    Ort::Session session(environment, path.c_str(), options);
    const std::array<std::int64_t, 2> shape { 1, static_cast<std::int64_t>(input.size()) };
    auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensor borrows this buffer instead of copying it, so it must live until Run returns.
    std::vector<float> values = input;
    Ort::Value tensor
        = Ort::Value::CreateTensor<float>(memory, values.data(), values.size(), shape.data(), shape.size());
    const char* inputName = "x";
    const char* outputName = "y";
    auto outputs = session.Run(Ort::RunOptions {}, &inputName, &tensor, 1, &outputName, 1);
    const float* result = outputs.front().GetTensorData<float>();
    return { result, result + input.size() };
}

} // namespace testing_support
