/*
 * Checks that a graph loaded with savedBeside leaves an optimised copy next to its source, that
 * later loads read this copy, and that an unfit copy is made again. Tests work on a graph copied
 * into their own temporary folder, because the saved files appear beside it. loadAndRun reports
 * which file the runtime read, and this is the main evidence: the source path means that the graph
 * was optimised afresh, the .optimized.onnx path that the saved copy was used. The other helpers
 * list the folder or damage the saved files between loads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Platform/Base/Files.h"
#include "Platform/Inference/MultiArray.h"
#include "Platform/Inference/OnnxGraph.h"
#include "Platform/Inference/OptimizedGraphFile.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using platform::ArrayDataType;
using platform::MultiArray;
using platform::OnnxGraph;
using testing_support::TemporaryDirectory;

// energy = sum((x + zeros[1, 16384])^2): its 64 KB of zeros go to the saved
// copy's weights file.
const fs::path wideGraph = fs::path(TEST_GRAPHS_DIR) / "wide.onnx";

fs::path copyOfWideGraph(const TemporaryDirectory& folder)
{
    const fs::path copy = folder / "wide.onnx";
    fs::copy_file(wideGraph, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// Loads the graph afresh (no other holder keeps it loaded), checks that it
// answers as the graph does, and gives the file the runtime read.
fs::path loadAndRun(const fs::path& graph, OnnxGraph::Optimization optimization = OnnxGraph::Optimization::savedBeside)
{
    // The loaded graph is local and is released on return, so calls in a row each load again from
    // disk.
    const auto loaded = OnnxGraph::load(graph, 1, optimization);
    auto rows = MultiArray::zeros(ArrayDataType::float32, { 3, 1 });
    for (std::int64_t row = 0; row < 3; ++row)
        rows.setValue(row, 1.0);
    const std::vector<MultiArray> inputs { rows };
    // Each row of ones adds 16384 squares of 1, so three rows give 49152 whichever file was read.
    EXPECT_FLOAT_EQ(loaded->run(inputs)[0].value(0), 3.0f * 16384.0f);
    return loaded->loadedFile();
}

platform::OptimizedGraphFile savedCopyOf(const fs::path& graph)
{
    // Supplies the paths of the saved graph, weights and record. The origin is dereferenced
    // without a check, so the source graph must exist.
    return { graph, *platform::OptimizedGraphFile::currentOrigin(graph, "unused") };
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// Changes one field and writes the others back as they were, so a refusal afterwards can only come
// from that field.
void editRecord(const fs::path& graph, const std::string& key, const nlohmann::json& value)
{
    const auto record = savedCopyOf(graph).record();
    auto fields = nlohmann::json::parse(platform::readFile(record));
    fields[key] = value;
    platform::writeFileAtomically(record, fields.dump());
}

TEST(OptimizedGraphFile, AGraphIsOptimisedOnceAndLaterLoadsReadTheSavedForm)
{
    TemporaryDirectory folder;
    const fs::path graph = copyOfWideGraph(folder);
    EXPECT_EQ(loadAndRun(graph), graph);
    EXPECT_EQ(namesIn(folder.path()),
        (std::vector<std::string> {
            "wide.onnx", "wide.optimized.json", "wide.optimized.onnx", "wide.optimized.onnx.data" }));
    EXPECT_EQ(loadAndRun(graph), folder / "wide.optimized.onnx");
    // A third load shows that reading the saved copy neither uses it up nor makes it stale.
    EXPECT_EQ(loadAndRun(graph), folder / "wide.optimized.onnx");
}

TEST(OptimizedGraphFile, ASmallGraphIsOptimisedAtEachLoadAndLeavesNothingBesideIt)
{
    TemporaryDirectory folder;
    const fs::path graph = copyOfWideGraph(folder);
    // The test depends on this: automatic is expected to save nothing because the graph is below
    // the size limit. If the test graph ever grew past it, the failure would show here first.
    ASSERT_LT(fs::file_size(graph), OnnxGraph::smallestSavedGraphBytes);
    EXPECT_EQ(loadAndRun(graph, OnnxGraph::Optimization::automatic), graph);
    EXPECT_EQ(loadAndRun(graph, OnnxGraph::Optimization::eachLoad), graph);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "wide.onnx" });
}

// Whatever makes the saved copy unfit, the graph is optimised from its source
// again, and the copy made then serves the next load.
TEST(OptimizedGraphFile, ACopyThatNoLongerMatchesIsMadeAgain)
{
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> changes {
        { "another runtime made it", [](const fs::path& graph) { editRecord(graph, "runtime", "1.23.2"); } },
        { "another processor made it",
            [](const fs::path& graph) { editRecord(graph, "processor", "flags : sse2\n"); } },
        { "the record is from another format", [](const fs::path& graph) { editRecord(graph, "format", 0); } },
        { "the graph was replaced",
            [](const fs::path& graph) {
                // The content stays the same and only the modification time moves, which is enough
                // to make the copy count as outdated.
                fs::last_write_time(graph, fs::last_write_time(graph) + std::chrono::seconds(1));
            } },
        { "the weights are cut short",
            [](const fs::path& graph) { fs::resize_file(savedCopyOf(graph).weights(), 1000); } },
        { "the weights are gone", [](const fs::path& graph) { fs::remove(savedCopyOf(graph).weights()); } },
        { "the saved graph is not a graph, at its recorded size",
            [](const fs::path& graph) {
                // Keeping the recorded size gets the file past a size comparison, so the bad
                // content has to be noticed when the runtime reads it.
                const auto saved = savedCopyOf(graph).graph();
                platform::writeFileAtomically(saved, std::string(fs::file_size(saved), 'x'));
            } },
        { "the record is cut short",
            [](const fs::path& graph) { platform::writeFileAtomically(savedCopyOf(graph).record(), "{\"format\""); } },
        { "the record is gone", [](const fs::path& graph) { fs::remove(savedCopyOf(graph).record()); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TemporaryDirectory folder;
        const fs::path graph = copyOfWideGraph(folder);
        // The first load makes the copy that the change then spoils. The next one must report the
        // source, and the one after it the new copy, which proves that the spoiled files were
        // replaced and not merely passed over.
        loadAndRun(graph);
        change(graph);
        EXPECT_EQ(loadAndRun(graph), graph);
        EXPECT_EQ(loadAndRun(graph), folder / "wide.optimized.onnx");
    }
}

TEST(OptimizedGraphFile, WhatAnEndedProcessLeftWhileWritingIsRemoved)
{
    TemporaryDirectory folder;
    const fs::path graph = copyOfWideGraph(folder);
    // No process has an id this high; the second folder is this process's own.
    const fs::path ended = folder / ".wide.optimizing-999999999.tmp-1-5";
    // The folder name carries the id of the process writing it. A folder whose process has ended
    // is removed by the next load that saves, while one of a live process must stay, as it may
    // still be writing.
    const fs::path running = folder / fmt::format(".wide.optimizing-{}.tmp-1-5", ::getpid());
    for (const auto& staging : { ended, running }) {
        fs::create_directory(staging);
        std::ofstream(staging / "wide.optimized.onnx.data") << "half";
    }
    loadAndRun(graph);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    // The leftovers must not keep the load above from saving its own copy.
    EXPECT_EQ(loadAndRun(graph), folder / "wide.optimized.onnx");
}

TEST(OptimizedGraphFile, AFolderThatCannotBeWrittenLoadsTheGraphEachTime)
{
    // The superuser is not bound by the folder's permissions, so the copy would be written and the
    // checks would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; .ci/as-ordinary-user runs this";
    TemporaryDirectory folder;
    const fs::path graph = copyOfWideGraph(folder);
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
    // Failing to save is not an error for the caller: both loads answer correctly from the source
    // and leave no partial files.
    EXPECT_EQ(loadAndRun(graph), graph);
    EXPECT_EQ(loadAndRun(graph), graph);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> { "wide.onnx" });
    // Write permission has to return before the folder goes out of scope, or its contents could
    // not be deleted.
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
