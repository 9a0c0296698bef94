/*
 * Converts a buffer to one channel at the target rate by one of three routes. A buffer already in
 * the target format is copied, one with up to two channels goes through the platform resampler,
 * and one with more is averaged and then interpolated linearly. Files are read whole into a buffer
 * and join the same path. Rates and output size are checked before either conversion route starts,
 * and both routes rely on that check. Running out of memory while converting is reported as
 * failedToCreateBuffer.
 */
#include "Orvanta/Foundation/AudioConverter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include <fmt/format.h>

#include "Platform/Base/AudioFile.h"
#include "Platform/Base/Resampler.h"

namespace orvanta {
namespace {

using platform::AudioBuffer;
using platform::AudioFormat;

// Frame counts are 32-bit, so this caps both what is read from a file and what a conversion may
// produce.
constexpr auto largestFrameCount = std::numeric_limits<std::uint32_t>::max();

// A rate as the diagnostics print it: whole numbers keep their ".0" (48000.0).
std::string describeRate(double rate)
{
    auto text = fmt::format("{}", rate);
    // Looking for the exponent as well keeps 1e+20 from turning into 1e+20.0, and infinity and NaN
    // are left as printed.
    if (std::isfinite(rate) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// ceil(target ÷ source × frames): the frames the converted signal needs. A
// rate that is no positive number, or a result beyond one buffer's count,
// cannot be converted in one buffer and is refused here, before anything is
// allocated.
std::size_t firstPassCapacity(double sourceRate, double targetRate, std::uint32_t frames)
{
    const auto usable = [](double rate) { return std::isfinite(rate) && rate > 0.0; };
    if (!usable(sourceRate) || !usable(targetRate))
        throw AudioConverterError::conversionFailed(fmt::format(
            "Cannot convert audio from {} Hz to {} Hz", describeRate(sourceRate), describeRate(targetRate)));
    // Rounds up so that a partial frame still gets a place: 101 frames from 32000 to 16000 Hz give
    // 50.5, so 51.
    const double capacity = std::ceil(targetRate / sourceRate * static_cast<double>(frames));
    // Written as a negated comparison so that NaN is refused too; it arises when the ratio
    // overflows to infinity and there are zero frames. The cast below needs a finite value in
    // range.
    if (!(capacity <= static_cast<double>(largestFrameCount)))
        throw AudioConverterError::conversionFailed(
            fmt::format("{} frames at {} Hz would become more than {} frames at {} Hz", frames,
                describeRate(sourceRate), largestFrameCount, describeRate(targetRate)));
    return static_cast<std::size_t>(capacity);
}

// mono[i] = (1 ÷ C) × the sum of the C channels at i, added in channel order.
std::vector<float> averageChannels(const AudioBuffer& buffer)
{
    const auto channels = buffer.format().channelCount;
    std::vector<float> mono(buffer.frameLength(), 0.0f);
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
        const auto samples = buffer.floatChannelData(channel);
        // A buffer without float samples is an error here, whereas the copying route in
        // resampleBuffer returns an empty result for it.
        if (!samples)
            throw AudioConverterError::failedToCreateBuffer();
        for (std::size_t frame = 0; frame < mono.size(); ++frame)
            mono[frame] += (*samples)[frame];
    }
    const float scale = 1.0f / static_cast<float>(channels);
    for (auto& sample : mono)
        sample *= scale;
    return mono;
}

// Straight-line interpolation between neighbouring source samples; the last
// source sample is held, and positions past it are silent.
std::vector<float> interpolate(const std::vector<float>& mono, double ratio)
{
    // Truncates, unlike firstPassCapacity: 5 samples at ratio 2 give 2 outputs, read at positions
    // 0 and 2.
    const auto length = static_cast<std::size_t>(static_cast<double>(mono.size()) / ratio);
    std::vector<float> output(length);
    for (std::size_t index = 0; index < length; ++index) {
        const double position = ratio * static_cast<double>(index);
        const auto left = static_cast<std::size_t>(position);
        const auto fraction = static_cast<float>(position - static_cast<double>(left));
        // With 3 samples and ratio 0.5 the positions run from 0 to 2.5. The one at 1.5 averages
        // samples 1 and 2, while 2.5 has no right neighbour and holds sample 2. Anything further
        // keeps the zero the vector was filled with.
        if (left + 1 < mono.size())
            output[index] = (1.0f - fraction) * mono[left] + mono[left + 1] * fraction;
        else if (left + 1 == mono.size())
            output[index] = mono[left];
    }
    return output;
}

} // namespace

AudioFormat AudioConverter::defaultTargetFormat()
{
    return AudioFormat { 16000.0, 1, platform::SampleFormat::float32, platform::ChannelLayout::nonInterleaved };
}

AudioConverter::AudioConverter(std::optional<AudioFormat> targetFormat)
    : m_targetFormat(targetFormat.value_or(defaultTargetFormat()))
{
}

bool AudioConverter::isTargetFormat(const AudioFormat& format) const
{
    return format == m_targetFormat;
}

std::vector<float> AudioConverter::resampleBuffer(const AudioBuffer& buffer) const
{
    if (!isTargetFormat(buffer.format()))
        return convertBuffer(buffer, m_targetFormat);
    const auto firstChannel = buffer.floatChannelData(0);
    if (!firstChannel)
        return {};
    return firstChannel->copy();
}

std::vector<float> AudioConverter::resampleAudioFile(const std::filesystem::path& path) const
{
    platform::AudioFile file(path);
    std::vector<float> frames;
    try {
        // Only memory exhaustion is translated; other read errors leave as they were thrown.
        frames = file.readInterleavedFrames(largestFrameCount);
    } catch (const std::bad_alloc&) {
        throw AudioConverterError::failedToCreateBuffer();
    }
    const auto& format = file.format();
    // The buffer keeps the file's own rate and channel count, from which resampleBuffer picks the
    // route.
    return resampleBuffer(AudioBuffer::fromInterleaved(format.sampleRate, format.channelCount, std::move(frames)));
}

std::vector<float> AudioConverter::convertBuffer(const AudioBuffer& buffer, const AudioFormat& target) const
{
    const auto& source = buffer.format();
    // Runs before the branch because the linear route divides the two rates and depends on both
    // being positive and finite, even though it does not use the capacity.
    const auto capacity = firstPassCapacity(source.sampleRate, target.sampleRate, buffer.frameLength());
    if (source.channelCount > 2) {
        // Errors that averageChannels raises itself pass through unchanged.
        try {
            return linearResample(buffer, target);
        } catch (const std::bad_alloc&) {
            throw AudioConverterError::failedToCreateBuffer();
        }
    }
    auto result = filterResample(buffer, target, capacity);
    m_logger.debug(fmt::format("Audio conversion: {} samples → {} samples, ratio: {}", buffer.frameLength(),
        result.size(), static_cast<double>(result.size()) / static_cast<double>(buffer.frameLength())));
    return result;
}

std::vector<float> AudioConverter::filterResample(
    const AudioBuffer& buffer, const AudioFormat& target, std::size_t firstPassCapacity) const
{
    const auto& source = buffer.format();
    // Optional so that construction can have a try block of its own: a resampler that cannot be
    // made is reported as failedToCreateConverter, apart from failures while processing.
    std::optional<platform::Resampler> resampler;
    try {
        resampler.emplace(source.sampleRate, target.sampleRate, source.channelCount);
    } catch (const std::exception&) {
        throw AudioConverterError::failedToCreateConverter();
    }
    std::vector<float> result;
    try {
        // Reserves room only; the size of the result comes from what the resampler writes.
        result.reserve(firstPassCapacity);
        std::vector<float> scratch;
        // The whole signal goes in as one call, so finish follows directly, on the same result.
        // The scratch vector outlives the process call that reads the samples prepared with it.
        resampler->process(buffer.interleavedFloats(scratch), result);
        resampler->finish(result);
    } catch (const std::bad_alloc&) {
        throw AudioConverterError::failedToCreateBuffer();
    } catch (const platform::ResamplerError& error) {
        throw AudioConverterError::conversionFailed(error.what());
    }
    return result;
}

std::vector<float> AudioConverter::linearResample(const AudioBuffer& buffer, const AudioFormat& target) const
{
    const auto& source = buffer.format();
    // Averaging first means interpolation runs over one channel, however many the source has.
    auto mono = averageChannels(buffer);
    // At equal rates the average is already the answer, so a three-channel source at the target
    // rate is only mixed down.
    if (source.sampleRate == target.sampleRate)
        return mono;
    // The ratio is the step through the source, the inverse of the one in firstPassCapacity: 48000
    // to 16000 Hz gives 3, so 6 samples are read at positions 0 and 3.
    auto result = interpolate(mono, source.sampleRate / target.sampleRate);
    m_logger.debug(fmt::format("Manual resampling: {} channels → mono, {}Hz → {}Hz", source.channelCount,
        describeRate(source.sampleRate), describeRate(target.sampleRate)));
    return result;
}

} // namespace orvanta
