#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Inference/MultiArray.h"
#include "Platform/Inference/OnnxGraph.h"

namespace {

namespace fs = std::filesystem;
using platform::ArrayDataType;
using platform::MultiArray;
using platform::OnnxGraph;

const fs::path wideGraph = fs::path(TEST_GRAPHS_DIR) / "wide.onnx";

// The process's anonymous resident memory, in megabytes.
double anonymousMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("RssAnon:"))
            return std::stod(line.substr(8)) / 1024.0;
    }
    return 0;
}

MultiArray onesOf(std::int64_t rows)
{
    auto ones = MultiArray::zeros(ArrayDataType::float32, { rows, 1 });
    for (std::int64_t row = 0; row < rows; ++row)
        ones.setValue(row, 1.0);
    return ones;
}

TEST(OnnxGraph, ARunThatReleasesItsWorkingMemoryLeavesOnlyTheWeights)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps freed memory in quarantine: the resident size says nothing here";
#endif
    const auto graph = OnnxGraph::load(wideGraph, 1);
    const auto energy = [&](std::int64_t rows, OnnxGraph::WorkingMemory memory) {
        const std::vector<MultiArray> inputs { onesOf(rows) };
        return graph->run(inputs, {}, memory)[0].value(0);
    };
    // A small first run, as a warm-up is: the runtime never hands back its first block.
    EXPECT_FLOAT_EQ(energy(8, OnnxGraph::WorkingMemory::kept), 8.0f * 16384.0f);

    // 128 MB worked in; kept, it stays with the process for the next run.
    EXPECT_FLOAT_EQ(energy(1024, OnnxGraph::WorkingMemory::kept), 1024.0f * 16384.0f);
    const double kept = anonymousMegabytes();
    EXPECT_FLOAT_EQ(energy(1024, OnnxGraph::WorkingMemory::released), 1024.0f * 16384.0f);
    const double released = anonymousMegabytes();
    EXPECT_GT(kept - released, 96.0) << "kept " << kept << " MB, released " << released << " MB";
    // The next run finds fresh memory and answers the same.
    EXPECT_FLOAT_EQ(energy(1024, OnnxGraph::WorkingMemory::kept), 1024.0f * 16384.0f);
}

} // namespace
