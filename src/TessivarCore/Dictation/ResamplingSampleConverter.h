// The product's sample converter: the platform's band-limited resampler, which
// also mixes the channels down to one. Every frame is converted once and in
// order, and finish() hands out the filter's tail at the end of a recording.
#pragma once

#include "Platform/Base/Resampler.h"
#include "TessivarCore/Dictation/SampleConverter.h"

namespace tessivar {

class ResamplingSampleConverter final : public SampleConverter {
public:
    // Throws std::invalid_argument or platform::ResamplerError when the rates or
    // the channel count cannot be converted.
    ResamplingSampleConverter(int sourceRate, int targetRate, int channels);

    std::vector<float> process(std::span<const float> interleaved) override;
    std::vector<float> finish() override;

    static SampleConverterFactory factory();

private:
    platform::Resampler m_resampler;
};

} // namespace tessivar
