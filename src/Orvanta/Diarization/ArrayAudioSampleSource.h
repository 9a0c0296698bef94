// A sample source over samples already in memory.
#pragma once

#include <vector>

#include "Orvanta/Diarization/StreamingAudioSampleSource.h"

namespace orvanta {

// Owns a vector of samples, moved in at construction and not changed by any method here, and
// answers the streaming interface straight from it; copySamples() leaves the handling of offset
// and count to copyBounded(), as the disk-backed source does.
class ArrayAudioSampleSource final : public StreamingAudioSampleSource {
public:
    explicit ArrayAudioSampleSource(std::vector<float> samples)
        : m_samples(std::move(samples))
    {
    }

    const std::vector<float>& samples() const { return m_samples; }

    std::int64_t sampleCount() const override { return static_cast<std::int64_t>(m_samples.size()); }
    void copySamples(std::span<float> destination, std::int64_t offset, std::int64_t count) const override
    {
        copyBounded(m_samples, destination, offset, count);
    }

private:
    std::vector<float> m_samples;
};

} // namespace orvanta
