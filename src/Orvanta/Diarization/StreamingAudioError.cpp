/*
 * Words the failures of streaming audio conversion, keeping the bare reason next to the prefixed
 * description.
 */
#include "Orvanta/Diarization/StreamingAudioError.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace orvanta {

StreamingAudioError::StreamingAudioError(std::string message)
    : KindedError(Kind::processingFailed, "Processing failed: " + message, message)
{
}

StreamingAudioError StreamingAudioError::failedToAllocateBuffer(std::string_view kind, std::int64_t requestedFrames)
{
    std::string lowered(kind);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return processingFailed(fmt::format("Failed to allocate {} buffer ({} frames)", lowered, requestedFrames));
}

} // namespace orvanta
