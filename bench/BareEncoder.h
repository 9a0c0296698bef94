// The encoder graph in a bare ONNX Runtime session, as any program would
// load it: the given intra-op threads and ONNX Runtime's defaults for the
// rest (its threads spin after a run). The transcription benchmark runs it
// on the very features that the recogniser's front end made, to show how far
// the recogniser's own encoder run stands from the runtime's floor.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace bench {

class BareEncoder {
public:
    // Loads graph (f32 [1, 128, T] and i64 [1] in; the encoding out). Throws
    // the runtime's exception.
    BareEncoder(const std::filesystem::path& graph, int threads);
    ~BareEncoder();
    BareEncoder(const BareEncoder&) = delete;
    BareEncoder& operator=(const BareEncoder&) = delete;

    // Wall-clock time of one run on features [128, frames], band-major.
    std::chrono::nanoseconds run(std::span<const float> features, std::int64_t frames);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};

} // namespace bench
