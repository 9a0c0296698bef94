// Fills the segmentation's analysis windows from a sample source. A window
// that follows the previous one by one step keeps the previous window's tail
// and reads only the step's new samples, so each source sample is read once
// in a run; samples past the end of the recording are zeros.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Orvanta/Diarization/StreamingAudioSampleSource.h"

namespace orvanta {

class SegmentationWindowReader {
public:
    SegmentationWindowReader(const StreamingAudioSampleSource& source, std::int64_t windowSamples, std::int64_t step);

    // The window of windowSamples samples that starts at sample start. The
    // span stays valid, and unchanged, until the next call.
    std::span<const float> fill(std::int64_t start);

private:
    void shiftRead(std::int64_t start);
    void fullRead(std::int64_t start);
    void read(std::int64_t from, std::int64_t at, std::int64_t count);

    const StreamingAudioSampleSource& m_source;
    std::int64_t m_totalSamples;
    std::int64_t m_step;
    std::vector<float> m_window;
    std::optional<std::int64_t> m_previousStart;
};

} // namespace orvanta
