/*
 * Loads a graph into one session and then times single inference calls on features the caller
 * supplies. The constructor sets the thread count, builds the session and copies the output names,
 * which each run needs in order to ask for every output. A run wraps the caller's buffer without
 * copying it and keeps all preparation outside the timed stretch.
 */
#include "bench/BareEncoder.h"

#include <array>
#include <string>
#include <vector>

#include <onnxruntime_cxx_api.h>

namespace bench {

// Members are destroyed in reverse order, so the session goes before the environment it was
// created in. Keep the environment declared first.
struct BareEncoder::Session {
    Ort::Env environment { ORT_LOGGING_LEVEL_ERROR, "bare-encoder" };
    Ort::Session session { nullptr };
    std::vector<std::string> outputNames;
};

BareEncoder::BareEncoder(const std::filesystem::path& graph, int threads)
    : m_session(std::make_unique<Session>())
{
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(threads);
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    m_session->session = Ort::Session(m_session->environment, graph.c_str(), options);
    Ort::AllocatorWithDefaultOptions allocator;
    // The runtime hands out each name in a buffer that is freed at the end of this statement, so
    // the text is copied into a string.
    for (size_t index = 0; index < m_session->session.GetOutputCount(); ++index)
        m_session->outputNames.emplace_back(m_session->session.GetOutputNameAllocated(index, allocator).get());
}

BareEncoder::~BareEncoder() = default;

std::chrono::nanoseconds BareEncoder::run(std::span<const float> features, std::int64_t frames)
{
    constexpr std::int64_t melBands = 128;
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    const std::array<std::int64_t, 3> shape { 1, melBands, frames };
    const std::array<std::int64_t, 1> lengthShape { 1 };
    std::int64_t length = frames;
    // Both tensors borrow their memory, so features and length must outlive the run. The buffer
    // needs at least 128 * frames values: 192,000 floats for 1,500 frames.
    std::array<Ort::Value, 2> inputs { Ort::Value::CreateTensor(memory, const_cast<float*>(features.data()),
                                           features.size(), shape.data(), shape.size()),
        Ort::Value::CreateTensor(memory, &length, 1, lengthShape.data(), lengthShape.size()) };
    Ort::AllocatorWithDefaultOptions allocator;
    const auto inputName0 = m_session->session.GetInputNameAllocated(0, allocator);
    const auto inputName1 = m_session->session.GetInputNameAllocated(1, allocator);
    const std::array<const char*, 2> inputNames { inputName0.get(), inputName1.get() };
    std::vector<const char*> outputNames;
    for (const auto& name : m_session->outputNames)
        outputNames.push_back(name.c_str());
    // The returned outputs are temporaries released before the second clock reading, so freeing
    // them counts towards the time.
    const auto start = std::chrono::steady_clock::now();
    m_session->session.Run(Ort::RunOptions { nullptr }, inputNames.data(), inputs.data(), inputs.size(),
        outputNames.data(), outputNames.size());
    return std::chrono::steady_clock::now() - start;
}

} // namespace bench
