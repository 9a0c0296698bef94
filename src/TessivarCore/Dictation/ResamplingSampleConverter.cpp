/*
 * Adapts the platform's resampler to the SampleConverter interface by passing blocks and the final
 * tail straight through.
 */
#include "TessivarCore/Dictation/ResamplingSampleConverter.h"

#include <stdexcept>

namespace tessivar {
namespace {

// Runs before the resampler is built. Without the check, the cast would turn -1 into 4294967295
// channels.
std::uint32_t channelCount(int channels)
{
    if (channels < 1)
        throw std::invalid_argument("A sound stream needs at least one channel");
    return static_cast<std::uint32_t>(channels);
}

} // namespace

ResamplingSampleConverter::ResamplingSampleConverter(int sourceRate, int targetRate, int channels)
    : m_resampler(sourceRate, targetRate, channelCount(channels))
{
}

std::vector<float> ResamplingSampleConverter::process(std::span<const float> interleaved)
{
    return m_resampler.process(interleaved);
}

std::vector<float> ResamplingSampleConverter::finish()
{
    return m_resampler.finish();
}

// Each call makes a new converter, so no filter state passes from one recording to the next.
SampleConverterFactory ResamplingSampleConverter::factory()
{
    return [](int sourceRate, int targetRate, int channels) -> std::unique_ptr<SampleConverter> {
        return std::make_unique<ResamplingSampleConverter>(sourceRate, targetRate, channels);
    };
}

} // namespace tessivar
