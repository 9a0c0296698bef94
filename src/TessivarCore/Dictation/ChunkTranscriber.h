// What the chunked recording needs of the recogniser: the text of one chunk of
// 16 kHz mono samples. It throws when the chunk cannot be transcribed.
#pragma once

#include <span>
#include <string>

namespace tessivar {

class ChunkTranscriber {
public:
    virtual ~ChunkTranscriber() = default;
    virtual std::string transcribe(std::span<const float> samples) = 0;
};

} // namespace tessivar
