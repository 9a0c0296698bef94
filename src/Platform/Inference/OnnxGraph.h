// One ONNX graph loaded into ONNX Runtime. Graphs are shared: every model that
// names the same file with the same thread count uses one loaded graph.
// Runs are thread-safe; a run can be cancelled through its stop token.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "Platform/Inference/ModelDescription.h"
#include "Platform/Inference/MultiArray.h"

namespace platform {

class OnnxGraph {
public:
    // What the runs of one graph cost, for benchmarks and diagnostics.
    struct Statistics {
        std::int64_t runs = 0;
        std::chrono::nanoseconds runTime { 0 }; // wall-clock time inside ONNX Runtime
        std::int64_t firstInputSteps = 0; // the last axis of input 0, summed: a sequence model's frames
    };

    // Where the runtime's optimisation of a graph comes from. It takes about
    // half of a large graph's load, so a graph of some megabytes keeps its
    // optimised form beside it (see OptimizedGraphFile) and later loads read
    // that; a small one is optimised at each load, in milliseconds.
    enum class Optimization { automatic, eachLoad, savedBeside };
    // Graphs from this size up are optimised once (automatic).
    static constexpr std::uintmax_t smallestSavedGraphBytes = 4 << 20;

    // Loads the graph (and any external data beside it) with the given number
    // of threads for one run. Throws ModelError (graphLoadFailed).
    static std::shared_ptr<OnnxGraph> load(
        const std::filesystem::path& file, int threads, Optimization optimization = Optimization::automatic);

    ~OnnxGraph();
    OnnxGraph(const OnnxGraph&) = delete;
    OnnxGraph& operator=(const OnnxGraph&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // The file the runtime read: the graph's saved optimised form, or the graph.
    const std::filesystem::path& loadedFile() const;
    int threads() const { return m_threads; }

    // Inputs and outputs in the graph's own order; dynamic dimensions are -1.
    const std::vector<FeatureDescription>& inputs() const { return m_inputs; }
    const std::vector<FeatureDescription>& outputs() const { return m_outputs; }

    // What a run does with the memory it worked in. The runtime keeps it for
    // the next run unless asked to hand it back: the next run then pays for
    // fresh pages (some milliseconds for a large graph), and an idle process
    // holds only its weights.
    enum class WorkingMemory { kept, released };

    // Runs the graph on inputs given in graph order. Each input must be dense
    // and of the graph's type; the outputs come back dense, in graph order,
    // owned by the arrays. Throws ModelError (predictionFailed, cancelled).
    std::vector<MultiArray> run(std::span<const MultiArray> inputs, std::stop_token stopToken = {},
        WorkingMemory memory = WorkingMemory::kept) const;

    // The same, writing into dense outputs that the caller provides (all of
    // them, in graph order, with their final shapes). No output may share
    // storage with an input.
    void run(std::span<const MultiArray> inputs, std::span<MultiArray> outputs, std::stop_token stopToken = {}) const;

    Statistics statistics() const;
    // Every graph loaded in this process and still in use, with its figures.
    static std::vector<std::pair<std::filesystem::path, Statistics>> allStatistics();
    // Wall-clock time during which at least one graph of the process was
    // running: runs on several threads at once count once.
    static std::chrono::nanoseconds busyTime();

private:
    // Counts one run, failed or not, from construction to destruction.
    class RunAccount {
    public:
        RunAccount(const OnnxGraph& graph, std::span<const MultiArray> inputs);
        ~RunAccount();
        RunAccount(const RunAccount&) = delete;
        RunAccount& operator=(const RunAccount&) = delete;

    private:
        const OnnxGraph& m_graph;
        std::span<const MultiArray> m_inputs;
        std::chrono::steady_clock::time_point m_start;
    };

    struct Runtime;
    OnnxGraph(std::filesystem::path file, int threads, std::unique_ptr<Runtime> runtime);

    std::filesystem::path m_file;
    int m_threads;
    std::unique_ptr<Runtime> m_runtime;
    std::vector<FeatureDescription> m_inputs;
    std::vector<FeatureDescription> m_outputs;
    mutable std::atomic<std::int64_t> m_runs { 0 };
    mutable std::atomic<std::int64_t> m_runNanoseconds { 0 };
    mutable std::atomic<std::int64_t> m_firstInputSteps { 0 };
};

// A dense copy of array, or array itself when it is dense already.
MultiArray denseArray(const MultiArray& array);

} // namespace platform
