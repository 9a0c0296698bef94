// Converts a stream of audio to another sample rate, block by block. Each block
// is fed exactly once, in order; finish() hands out what the converter still
// holds at the end of the stream. The resampler of the platform fulfils it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tessivar {

class SampleConverter {
public:
    virtual ~SampleConverter() = default;
    virtual std::vector<float> process(std::span<const float> interleaved) = 0;
    virtual std::vector<float> finish() = 0;
};

using SampleConverterFactory
    = std::function<std::unique_ptr<SampleConverter>(int sourceRate, int targetRate, int channels)>;

} // namespace tessivar
