// The error of making a disk-backed sample source from an audio file: one
// kind, described as "Processing failed: " and the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Base/KindedError.h"

namespace orvanta {

enum class StreamingAudioErrorKind { processingFailed };

class StreamingAudioError : public platform::KindedError<StreamingAudioErrorKind> {
public:
    static StreamingAudioError processingFailed(std::string message) { return StreamingAudioError(std::move(message)); }

    // "Failed to allocate input buffer (16384 frames)": kind is lower-cased.
    static StreamingAudioError failedToAllocateBuffer(std::string_view kind, std::int64_t requestedFrames);

private:
    explicit StreamingAudioError(std::string message);
};

} // namespace orvanta
