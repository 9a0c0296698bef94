// The error of making a disk-backed sample source from an audio file: one
// kind, described as "Processing failed: " and the reason.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {

class StreamingAudioError : public std::runtime_error {
public:
    static StreamingAudioError processingFailed(std::string message) { return StreamingAudioError(std::move(message)); }

    // "Failed to allocate input buffer (16384 frames)": kind is lower-cased.
    static StreamingAudioError failedToAllocateBuffer(std::string_view kind, std::int64_t requestedFrames);

    const std::string& message() const { return m_message; }

private:
    explicit StreamingAudioError(std::string message);

    std::string m_message;
};

} // namespace orvanta
