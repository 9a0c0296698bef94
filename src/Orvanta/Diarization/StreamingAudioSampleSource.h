// Random access to the mono samples of a whole recording, which the offline
// diarizer reads window by window, many times over. Sources are immutable and
// may be read from several threads at once.
#pragma once

#include <cstdint>
#include <span>

namespace orvanta {

class StreamingAudioSampleSource {
public:
    virtual ~StreamingAudioSampleSource() = default;

    virtual std::int64_t sampleCount() const = 0;

    // Copies min(count, sampleCount − offset) samples from offset on to the
    // start of destination, never more than destination holds; a negative
    // offset reads from 0. Positions past the copied samples keep their
    // values: a caller that wants silence there clears its buffer first.
    virtual void copySamples(std::span<float> destination, std::int64_t offset, std::int64_t count) const = 0;

protected:
    // The copy rule above, over the source's samples.
    static void copyBounded(
        std::span<const float> samples, std::span<float> destination, std::int64_t offset, std::int64_t count);
};

} // namespace orvanta
