/*
 * Keeps PCM samples in one vector of float, int16 or int32 and gives readers float access whatever
 * the layout. A buffer from create is zeroed and has length 0, so the caller fills the storage and
 * then sets the frame length; fromInterleaved takes over a finished vector and sets the length
 * itself. Without interleaving, channels start a full capacity apart, whatever the current length,
 * so changing the length moves no samples.
 */
#include "Platform/Base/AudioBuffer.h"

#include <limits>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

namespace platform {
namespace {

// Full scale of each integer format, so that the most negative value reads as -1.
constexpr float int16FullScale = 32768.0f;
constexpr float int32FullScale = 2147483648.0f;

float toFloat(float sample)
{
    return sample;
}
float toFloat(std::int16_t sample)
{
    // For example, -32768 reads as -1, 16384 as 0.5, and 32767 as just under 1.
    return static_cast<float>(sample) / int16FullScale;
}
float toFloat(std::int32_t sample)
{
    // A float has 24 significant bits, so the lowest bits of a large sample are lost in the cast.
    return static_cast<float>(sample) / int32FullScale;
}

} // namespace

std::vector<float> AudioBuffer::FloatChannel::copy() const
{
    if (stride == 1)
        return std::vector<float>(first, first + count);
    std::vector<float> samples(count);
    // Gathers every stride-th sample: with a stride of 2, index 3 reads first[6].
    for (std::size_t index = 0; index < count; ++index)
        samples[index] = (*this)[index];
    return samples;
}

AudioBuffer::AudioBuffer(const AudioFormat& format, std::uint32_t frameCapacity, Storage storage)
    : m_format(format)
    , m_frameCapacity(frameCapacity)
    , m_storage(std::move(storage))
{
}

std::optional<AudioBuffer> AudioBuffer::create(const AudioFormat& format, std::uint32_t frameCapacity)
{
    if (format.channelCount == 0)
        return std::nullopt;
    // Widened before the multiplication, which would otherwise wrap at 32 bits: 3,000,000,000
    // frames of 2 channels are 6,000,000,000 samples.
    const auto sampleCount = std::size_t { frameCapacity } * format.channelCount;
    // vector throws length_error for a count above its maximum size and bad_alloc when memory is
    // refused; both end in the empty result below.
    try {
        switch (format.sampleFormat) {
        case SampleFormat::float32: return AudioBuffer(format, frameCapacity, std::vector<float>(sampleCount));
        case SampleFormat::int16: return AudioBuffer(format, frameCapacity, std::vector<std::int16_t>(sampleCount));
        case SampleFormat::int32: return AudioBuffer(format, frameCapacity, std::vector<std::int32_t>(sampleCount));
        }
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return std::nullopt;
}

AudioBuffer AudioBuffer::fromInterleaved(double sampleRate, std::uint32_t channelCount, std::vector<float> samples)
{
    // Zero channels must be tested first, since the remainder by zero is undefined. With 2
    // channels, 6 samples make 3 frames and 7 throw.
    if (channelCount == 0 || samples.size() % channelCount != 0)
        throw std::length_error(
            fmt::format("{} samples are not whole frames of {} channels", samples.size(), channelCount));
    const auto frames = samples.size() / channelCount;
    if (frames > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error(fmt::format("{} frames are more than one audio buffer holds", frames));
    // One channel has the same storage either way; calling it non-interleaved
    // lets a mono buffer match the usual mono formats.
    const auto layout = channelCount == 1 ? ChannelLayout::nonInterleaved : ChannelLayout::interleaved;
    const AudioFormat format { sampleRate, channelCount, SampleFormat::float32, layout };
    AudioBuffer buffer(format, static_cast<std::uint32_t>(frames), std::move(samples));
    buffer.m_frameLength = buffer.m_frameCapacity;
    return buffer;
}

void AudioBuffer::setFrameLength(std::uint32_t frames)
{
    if (frames > m_frameCapacity)
        throw std::out_of_range(fmt::format("{} frames do not fit a buffer of {}", frames, m_frameCapacity));
    m_frameLength = frames;
}

bool AudioBuffer::isInterleaved() const
{
    // One channel is treated as non-interleaved whatever its layout says; both layouts place its
    // samples alike.
    return m_format.layout == ChannelLayout::interleaved && m_format.channelCount > 1;
}

std::optional<AudioBuffer::FloatChannel> AudioBuffer::floatChannelData(std::uint32_t channel) const
{
    const auto* storage = std::get_if<std::vector<float>>(&m_storage);
    if (!storage || channel >= m_format.channelCount)
        return std::nullopt;
    // The result points into this buffer's storage and must not outlive it. For channel 1 of a
    // stereo buffer with capacity 100, interleaved data starts at sample 1 with stride 2, other
    // data at sample 100 with stride 1.
    if (isInterleaved())
        return FloatChannel { storage->data() + channel, m_frameLength, m_format.channelCount };
    return FloatChannel { storage->data() + std::size_t { channel } * m_frameCapacity, m_frameLength, 1 };
}

float AudioBuffer::sampleAsFloat(std::uint32_t frame, std::uint32_t channel) const
{
    // Neither index is checked, so callers must stay within the buffer. In stereo with capacity
    // 100, frame 3 of channel 1 is sample 7 when interleaved and 103 when not.
    const auto index = isInterleaved() ? std::size_t { frame } * m_format.channelCount + channel
                                       : std::size_t { channel } * m_frameCapacity + frame;
    return std::visit([index](const auto& storage) { return toFloat(storage[index]); }, m_storage);
}

std::span<const float> AudioBuffer::interleavedFloats(std::vector<float>& scratch) const
{
    const auto sampleCount = std::size_t { m_frameLength } * m_format.channelCount;
    const auto* storage = std::get_if<std::vector<float>>(&m_storage);
    // Here scratch stays untouched and the span lives only as long as the buffer's storage;
    // otherwise it points into scratch and ends when that is resized or destroyed.
    if (storage && (isInterleaved() || m_format.channelCount == 1))
        return std::span<const float>(storage->data(), sampleCount);
    scratch.resize(sampleCount);
    for (std::uint32_t frame = 0; frame < m_frameLength; ++frame)
        for (std::uint32_t channel = 0; channel < m_format.channelCount; ++channel)
            scratch[std::size_t { frame } * m_format.channelCount + channel] = sampleAsFloat(frame, channel);
    return scratch;
}

} // namespace platform
