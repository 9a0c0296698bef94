/*
 * Loads ONNX graphs and runs them on MultiArrays without copying the numbers. load() shares one
 * graph per file and thread count, and opens either the graph itself or an optimised copy saved by
 * an earlier load. The constructor records the names and types in the graph's own order, and both
 * run() forms match arrays to features by that position. While a run lasts, a RunAccount feeds the
 * graph's own counters and a clock shared by the process. One mutex guards the cache, another the
 * clock.
 */
#include "Platform/Inference/OnnxGraph.h"

#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <onnxruntime_cxx_api.h>

#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/OptimizedGraphFile.h"

namespace platform {
namespace {

Ort::Env& environment()
{
    // Built on first use and shared by the sessions; a function's static is initialised once even
    // when several threads arrive together.
    static Ort::Env env = [] {
        Ort::Env created(ORT_LOGGING_LEVEL_ERROR, "tessivar");
        created.DisableTelemetryEvents();
        return created;
    }();
    return env;
}

std::optional<ArrayDataType> arrayType(ONNXTensorElementDataType type)
{
    switch (type) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16: return ArrayDataType::float16;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: return ArrayDataType::float32;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE: return ArrayDataType::float64;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32: return ArrayDataType::int32;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64: return ArrayDataType::int64;
    // Types that a MultiArray cannot hold, such as strings or booleans, give nothing; describe()
    // turns that into an error, so such a graph fails while loading and not at its first run.
    default: return std::nullopt;
    }
}

ONNXTensorElementDataType onnxType(ArrayDataType type)
{
    switch (type) {
    case ArrayDataType::float16: return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16;
    case ArrayDataType::float32: return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
    case ArrayDataType::float64: return ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE;
    case ArrayDataType::int32: return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32;
    case ArrayDataType::int64: return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    }
    return ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
}

std::vector<FeatureDescription> describe(const Ort::Session& session, bool inputs, const std::filesystem::path& file)
{
    Ort::AllocatorWithDefaultOptions allocator;
    const size_t count = inputs ? session.GetInputCount() : session.GetOutputCount();
    std::vector<FeatureDescription> features;
    for (size_t index = 0; index < count; ++index) {
        // The name is freed at the end of each pass, so the description below must take a copy of
        // it as a string.
        auto name = inputs ? session.GetInputNameAllocated(index, allocator)
                           : session.GetOutputNameAllocated(index, allocator);
        auto typeInfo = inputs ? session.GetInputTypeInfo(index) : session.GetOutputTypeInfo(index);
        if (typeInfo.GetONNXType() != ONNX_TYPE_TENSOR)
            throw ModelError(ModelError::Kind::signatureMismatch,
                fmt::format("{}: feature {} is not a tensor", file.string(), name.get()));
        auto tensorInfo = typeInfo.GetTensorTypeAndShapeInfo();
        auto type = arrayType(tensorInfo.GetElementType());
        if (!type)
            throw ModelError(ModelError::Kind::signatureMismatch,
                fmt::format("{}: feature {} has an element type this build does not use", file.string(), name.get()));
        features.push_back({ name.get(), *type, tensorInfo.GetShape() });
    }
    return features;
}

// Wraps the array's own memory, with no copy, so the array must outlive the returned value and the
// run that uses it. Shapes are not compared here.
Ort::Value tensorOver(const MultiArray& array, const FeatureDescription& feature)
{
    // A tensor is created from a shape alone and has no place for strides; an array with gaps
    // would be read wrongly. denseArray() makes one that passes.
    if (!array.isContiguous())
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("feature {} must be dense when it reaches the graph", feature.name));
    if (array.dataType() != feature.dataType)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("feature {} is {}, the graph takes {}", feature.name, dataTypeName(array.dataType()),
                dataTypeName(feature.dataType)));
    static const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    const size_t bytes = static_cast<size_t>(array.count()) * elementSize(array.dataType());
    return Ort::Value::CreateTensor(
        memory, array.data(), bytes, array.shape().data(), array.shape().size(), onnxType(array.dataType()));
}

// Cancels a run when its stop token is triggered.
class CancellableRun {
public:
    explicit CancellableRun(std::stop_token stopToken)
        : m_callback(stopToken, [this] { m_options.SetTerminate(); })
    {
    }
    Ort::RunOptions& options() { return m_options; }

private:
    // Must stay declared before the callback. If the stop was requested already, the callback
    // fires while it is being constructed and needs finished options; on the way out it is
    // unregistered before the options go.
    Ort::RunOptions m_options;
    std::stop_callback<std::function<void()>> m_callback;
};

} // namespace

struct OnnxGraph::Runtime {
    Ort::Session session { nullptr };
    std::filesystem::path loadedFile;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    // These point into the strings of the two lists above, in the form that the runtime's Run
    // takes. The names must not change once the pointers are taken.
    std::vector<const char*> inputNamePointers;
    std::vector<const char*> outputNamePointers;
};

namespace {

// Loaded graphs by file and thread count, so that models naming one file share it.
using GraphCache = std::map<std::pair<std::string, int>, std::weak_ptr<OnnxGraph>>;

// Guards graphCache(). load() holds it for the whole load, so allStatistics() waits for a load in
// progress.
std::mutex cacheMutex;

// The weak pointers do not keep a graph loaded: it goes when its last user lets go, and its entry
// stays behind, expired, until the next load of that key refills it.
GraphCache& graphCache()
{
    static GraphCache cache;
    return cache;
}

// How long some graph of the process has been running, overlaps counted once.
struct BusyClock {
    std::mutex mutex;
    int running = 0;
    std::chrono::steady_clock::time_point since;
    std::chrono::nanoseconds total { 0 };
};

BusyClock& busyClock()
{
    static BusyClock clock;
    return clock;
}

Ort::SessionOptions sessionOptions(int threads, GraphOptimizationLevel level)
{
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(threads);
    // In sequential mode the graph's nodes run one after another, so one thread between nodes is
    // enough; the given threads share the work inside a node.
    options.SetInterOpNumThreads(1);
    options.SetExecutionMode(ExecutionMode::ORT_SEQUENTIAL);
    options.SetGraphOptimizationLevel(level);
    // A graph with a thread pool lets its threads spin between the parallel
    // steps of one run (waking a sleeping thread costs more than a small
    // matrix product), and stops them the moment the run returns: a
    // dictation machine is idle most of the time, and idle threads sleep.
    const bool pooled = threads > 1;
    options.AddConfigEntry("session.intra_op.allow_spinning", pooled ? "1" : "0");
    options.AddConfigEntry("session.force_spinning_stop", "1");
    options.AddConfigEntry("session.inter_op.allow_spinning", "0");
    return options;
}

std::optional<OptimizedGraphFile> savedCopy(const std::filesystem::path& file, OnnxGraph::Optimization optimization)
{
    if (optimization == OnnxGraph::Optimization::eachLoad)
        return std::nullopt;
    auto origin = OptimizedGraphFile::currentOrigin(file, OrtGetApiBase()->GetVersionString());
    // No origin means no saved copy, and the caller then loads the plain file. In automatic mode a
    // graph below the size limit is also optimised anew at each load; the remaining mode saves
    // whatever the size.
    if (!origin
        || (optimization == OnnxGraph::Optimization::automatic
            && origin->sourceBytes < OnnxGraph::smallestSavedGraphBytes))
        return std::nullopt;
    // The origin carries the runtime's version as well as the source file, since an optimised
    // graph belongs to the runtime that wrote it.
    return OptimizedGraphFile(file, std::move(*origin));
}

// The saved copy, already optimised; nothing when it cannot be opened, and
// then it is removed.
std::optional<Ort::Session> openSaved(const OptimizedGraphFile& saved, int threads)
{
    try {
        // Optimising is switched off because the saved graph has been through it already; doing it
        // again would lose the time that the copy saves.
        return Ort::Session(environment(), saved.graph().c_str(), sessionOptions(threads, ORT_DISABLE_ALL));
    } catch (const Ort::Exception&) {
        // Removed so that the next load does not try the same broken file; openSession() goes on
        // to make a new one.
        saved.remove();
        return std::nullopt;
    }
}

// An open session and the file it was made from.
struct OpenedSession {
    Ort::Session session;
    std::filesystem::path file;
};

// Optimises the graph, writing the result beside it where its folder allows.
OpenedSession openAndSave(const std::filesystem::path& file, const OptimizedGraphFile& saved, int threads)
{
    // Staging may give nothing, and then the plain load at the end serves. It may also wait for
    // another process, which is why the copy is tested again although openSession() has just done
    // so.
    auto staging = saved.stage();
    if (staging && saved.isCurrent()) {
        // Another process made the copy while this one waited to make it.
        if (auto session = openSaved(saved, threads))
            return { std::move(*session), saved.graph() };
    }
    if (staging) {
        auto options = sessionOptions(threads, ORT_ENABLE_ALL);
        // With this path set, creating the session also writes the optimised graph to the staging
        // file, and the weights go into a separate file of the given name.
        options.SetOptimizedModelFilePath(staging->graph().c_str());
        options.AddConfigEntry(
            "session.optimized_model_external_initializers_file_name", staging->weightsName().c_str());
        try {
            Ort::Session session(environment(), file.c_str(), options);
            // Reached only when the session was created without an exception, so an unfinished
            // copy is not committed.
            saved.commit(*staging);
            // Names the original file, because this session was made from it; a later load will
            // open the copy.
            return { std::move(session), file };
        } catch (const Ort::Exception&) {
            // The copy could not be written (a full disk, say), or the graph
            // does not load at all: the plain load below tells which.
        }
    }
    // An exception from here is not caught in this function; load() turns it into a ModelError.
    return { Ort::Session(environment(), file.c_str(), sessionOptions(threads, ORT_ENABLE_ALL)), file };
}

OpenedSession openSession(const std::filesystem::path& file, int threads, OnnxGraph::Optimization optimization)
{
    const auto saved = savedCopy(file, optimization);
    if (!saved)
        return { Ort::Session(environment(), file.c_str(), sessionOptions(threads, ORT_ENABLE_ALL)), file };
    // A copy that is current but does not open falls through to openAndSave(), just like one that
    // is out of date.
    if (saved->isCurrent()) {
        if (auto session = openSaved(*saved, threads))
            return { std::move(*session), saved->graph() };
    }
    return openAndSave(file, *saved, threads);
}

} // namespace

std::shared_ptr<OnnxGraph> OnnxGraph::load(const std::filesystem::path& file, int threads, Optimization optimization)
{
    auto& cache = graphCache();

    std::error_code error;
    // Resolved so that two spellings of a path, or a symbolic link and its target, share one cache
    // entry.
    auto canonical = std::filesystem::weakly_canonical(file, error);
    if (error)
        canonical = file;
    // Done before the key is built, so 0 and 1 name the same graph. The runtime would read 0 as
    // leave to choose a number itself.
    threads = std::max(threads, 1);
    // Held until the graph is in the cache, so two threads that ask for one file do not both load
    // it. The price is that loads of different files wait for each other.
    std::lock_guard lock(cacheMutex);
    auto key = std::make_pair(canonical.string(), threads);
    // The lookup adds an empty entry for a new key. If the load then throws, the entry stays and
    // simply counts as not loaded.
    if (auto existing = cache[key].lock())
        return existing;

    auto runtime = std::make_unique<Runtime>();
    try {
        auto opened = openSession(canonical, threads, optimization);
        runtime->session = std::move(opened.session);
        runtime->loadedFile = std::move(opened.file);
    } catch (const Ort::Exception& exception) {
        throw ModelError(ModelError::Kind::graphLoadFailed,
            fmt::format("Could not load the network {}: {}", file.string(), exception.what()));
    }
    // The constructor throws a ModelError for a feature it cannot describe; the graph is then
    // dropped before it reaches the cache.
    std::shared_ptr<OnnxGraph> graph(new OnnxGraph(canonical, threads, std::move(runtime)));
    cache[key] = graph;
    // Loading reads the whole file and copies its weights; the allocator
    // keeps much of what was freed. Handing it back keeps the resident size
    // of a dictating process to what the networks really hold.
    ::malloc_trim(0);
    return graph;
}

OnnxGraph::OnnxGraph(std::filesystem::path file, int threads, std::unique_ptr<Runtime> runtime)
    : m_file(std::move(file))
    , m_threads(threads)
    , m_runtime(std::move(runtime))
{
    m_inputs = describe(m_runtime->session, true, m_file);
    m_outputs = describe(m_runtime->session, false, m_file);
    for (const auto& input : m_inputs)
        m_runtime->inputNames.push_back(input.name);
    for (const auto& output : m_outputs)
        m_runtime->outputNames.push_back(output.name);
    // A separate pass, after the names are complete: a growing vector moves its strings, and a
    // short string keeps its characters inside itself, so pointers taken earlier would dangle.
    for (const auto& name : m_runtime->inputNames)
        m_runtime->inputNamePointers.push_back(name.c_str());
    for (const auto& name : m_runtime->outputNames)
        m_runtime->outputNamePointers.push_back(name.c_str());
}

// Defined here, where Runtime is a complete type, as the unique_ptr to it requires.
OnnxGraph::~OnnxGraph() = default;

const std::filesystem::path& OnnxGraph::loadedFile() const
{
    return m_runtime->loadedFile;
}

std::vector<MultiArray> OnnxGraph::run(
    std::span<const MultiArray> inputs, std::stop_token stopToken, WorkingMemory memory) const
{
    if (inputs.size() != m_inputs.size())
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("{} takes {} inputs, not {}", m_file.filename().string(), m_inputs.size(), inputs.size()));
    std::vector<Ort::Value> values;
    values.reserve(inputs.size());
    // Inputs are matched by position: the caller must pass them in the order of the graph's input
    // descriptions.
    for (size_t index = 0; index < inputs.size(); ++index)
        values.push_back(tensorOver(inputs[index], m_inputs[index]));

    CancellableRun run(stopToken);
    // Asks the runtime to shrink its processor memory arena when the run ends. Without it the
    // freed blocks stay in the arena, and the trim below finds little to return.
    if (memory == WorkingMemory::released)
        run.options().AddConfigEntry("memory.enable_memory_arena_shrinkage", "cpu:0");
    std::vector<Ort::Value> results;
    // Counts from here to the end of the function. Its destructor does the booking, so failed and
    // cancelled runs are counted too.
    const RunAccount account(*this, inputs);
    try {
        results = m_runtime->session.Run(run.options(), m_runtime->inputNamePointers.data(), values.data(),
            values.size(), m_runtime->outputNamePointers.data(), m_runtime->outputNamePointers.size());
    } catch (const Ort::Exception& exception) {
        // A terminated run surfaces as an ordinary runtime exception; only the token tells it from
        // a failure. An error that coincides with a stop request is therefore reported as
        // cancelled.
        if (stopToken.stop_requested())
            throw ModelError(ModelError::Kind::cancelled, "The prediction was cancelled");
        throw ModelError(ModelError::Kind::predictionFailed,
            fmt::format("{} failed: {}", m_file.filename().string(), exception.what()));
    }
    // The runtime gave its free blocks back to the allocator; the allocator
    // gives their pages back to the system.
    if (memory == WorkingMemory::released)
        ::malloc_trim(0);

    std::vector<MultiArray> outputs;
    outputs.reserve(results.size());
    for (size_t index = 0; index < results.size(); ++index) {
        // The output keeps the runtime's own tensor as its owner, so the numbers are not copied
        // and live as long as some array refers to them.
        auto owner = std::make_shared<Ort::Value>(std::move(results[index]));
        auto info = owner->GetTensorTypeAndShapeInfo();
        // Taken from the result and not from the description, where a dimension may be -1.
        auto shape = info.GetShape();
        const auto type = m_outputs[index].dataType;
        const size_t bytes = info.GetElementCount() * elementSize(type);
        void* data = owner->GetTensorMutableRawData();
        // Computed in a statement of its own, because shape is moved away in the next one.
        auto strides = MultiArray::denseStrides(shape);
        outputs.emplace_back(data, bytes, type, std::move(shape), std::move(strides), owner);
    }
    return outputs;
}

// Writes into arrays that the caller supplies, so they must already have the shape that this run
// produces, and the right type.
void OnnxGraph::run(std::span<const MultiArray> inputs, std::span<MultiArray> outputs, std::stop_token stopToken) const
{
    if (inputs.size() != m_inputs.size() || outputs.size() != m_outputs.size())
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("{} takes {} inputs and gives {} outputs", m_file.filename().string(), m_inputs.size(),
                m_outputs.size()));
    std::vector<Ort::Value> inputValues;
    std::vector<Ort::Value> outputValues;
    for (size_t index = 0; index < inputs.size(); ++index)
        inputValues.push_back(tensorOver(inputs[index], m_inputs[index]));
    for (size_t index = 0; index < outputs.size(); ++index) {
        // The runtime may write an output before it has read all of its inputs, so a shared array
        // would spoil the run. A network's state therefore needs two arrays that swap places
        // between steps.
        for (const auto& input : inputs) {
            if (input.sameStorage(outputs[index]))
                throw ModelError(ModelError::Kind::missingFeature,
                    fmt::format("output {} shares its storage with an input", m_outputs[index].name));
        }
        outputValues.push_back(tensorOver(outputs[index], m_outputs[index]));
    }
    CancellableRun run(stopToken);
    const RunAccount account(*this, inputs);
    try {
        // This form of Run takes ready-made output values and fills them, so there is nothing to
        // wrap afterwards.
        m_runtime->session.Run(run.options(), m_runtime->inputNamePointers.data(), inputValues.data(),
            inputValues.size(), m_runtime->outputNamePointers.data(), outputValues.data(), outputValues.size());
    } catch (const Ort::Exception& exception) {
        if (stopToken.stop_requested())
            throw ModelError(ModelError::Kind::cancelled, "The prediction was cancelled");
        throw ModelError(ModelError::Kind::predictionFailed,
            fmt::format("{} failed: {}", m_file.filename().string(), exception.what()));
    }
}

OnnxGraph::RunAccount::RunAccount(const OnnxGraph& graph, std::span<const MultiArray> inputs)
    : m_graph(graph)
    , m_inputs(inputs)
    , m_start(std::chrono::steady_clock::now())
{
    auto& clock = busyClock();
    std::lock_guard lock(clock.mutex);
    // Only the first of several overlapping runs opens a stretch. With one run from 0 to 10 ms and
    // another from 5 to 15, the clock gains 15 ms when the second ends, while the two runs book 10
    // ms each.
    if (clock.running++ == 0)
        clock.since = m_start;
}

std::chrono::nanoseconds OnnxGraph::busyTime()
{
    auto& clock = busyClock();
    std::lock_guard lock(clock.mutex);
    auto total = clock.total;
    // Adds the stretch still open, so the figure also grows during a long run.
    if (clock.running > 0)
        total += std::chrono::steady_clock::now() - clock.since;
    return total;
}

OnnxGraph::RunAccount::~RunAccount()
{
    // Read before the lock is taken, so that waiting for it does not count as running.
    const auto now = std::chrono::steady_clock::now();
    {
        // The inner block frees the clock's mutex early; the counters below are atomic and do not
        // need it.
        auto& clock = busyClock();
        std::lock_guard lock(clock.mutex);
        if (--clock.running == 0)
            clock.total += now - clock.since;
    }
    const auto elapsed = now - m_start;
    m_graph.m_runs.fetch_add(1, std::memory_order_relaxed);
    m_graph.m_runNanoseconds.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count(), std::memory_order_relaxed);
    // Adds the last dimension of the first input: shape {1, 80, 300} adds 300. A graph without
    // inputs, or with a scalar first, adds nothing.
    if (!m_inputs.empty() && !m_inputs.front().shape().empty())
        m_graph.m_firstInputSteps.fetch_add(m_inputs.front().shape().back(), std::memory_order_relaxed);
}

OnnxGraph::Statistics OnnxGraph::statistics() const
{
    // Three separate reads, so a run that ends in between may show in one number and not yet in
    // another.
    return { m_runs.load(std::memory_order_relaxed),
        std::chrono::nanoseconds(m_runNanoseconds.load(std::memory_order_relaxed)),
        m_firstInputSteps.load(std::memory_order_relaxed) };
}

std::vector<std::pair<std::filesystem::path, OnnxGraph::Statistics>> OnnxGraph::allStatistics()
{
    std::lock_guard lock(cacheMutex);
    std::vector<std::pair<std::filesystem::path, Statistics>> result;
    for (const auto& [key, weak] : graphCache()) {
        // Holds the graph while its numbers are read, and skips those already unloaded. A file
        // loaded with two thread counts appears twice.
        if (auto graph = weak.lock())
            result.emplace_back(graph->file(), graph->statistics());
    }
    return result;
}

MultiArray denseArray(const MultiArray& array)
{
    // Returns an alias and not a copy: writing to the result then changes the original as well.
    if (array.isContiguous())
        return array;
    auto copy = MultiArray::zeros(array.dataType(), array.shape());
    const auto count = array.count();
    const auto size = elementSize(array.dataType());
    auto* target = static_cast<std::byte*>(copy.data());
    const auto* source = static_cast<const std::byte*>(array.data());
    // Moves raw bytes, so no type is converted and large int64 values stay exact. For shape {2, 3}
    // with strides {4, 1}, the elements at offsets 0, 1, 2, 4, 5 and 6 land at 0 to 5.
    for (std::int64_t index = 0; index < count; ++index)
        std::memcpy(target + index * size, source + array.storageOffset(index) * size, size);
    return copy;
}

} // namespace platform
