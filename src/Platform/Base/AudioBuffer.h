// A block of PCM audio in one AudioFormat: room for frameCapacity() frames,
// of which the first frameLength() hold samples. Integer samples are kept as
// they are and read as floats scaled to [-1, 1). Not thread-safe; a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "Platform/Base/AudioFormat.h"

namespace platform {

class AudioBuffer {
public:
    // frameLength() float samples of one channel, stride samples apart in the
    // buffer's storage (1 unless the buffer is interleaved).
    struct FloatChannel {
        const float* first = nullptr;
        std::size_t count = 0;
        std::size_t stride = 1;

        float operator[](std::size_t index) const { return first[index * stride]; }
        std::vector<float> copy() const;
    };

    // An empty buffer with room for frameCapacity frames; nothing when the
    // format has no channels or the memory cannot be had.
    static std::optional<AudioBuffer> create(const AudioFormat& format, std::uint32_t frameCapacity);

    // A full float buffer that takes over interleaved samples (frames after
    // frames), for example those read from a file. Throws std::length_error
    // when they are not whole frames or more than a buffer counts.
    static AudioBuffer fromInterleaved(double sampleRate, std::uint32_t channelCount, std::vector<float> samples);

    const AudioFormat& format() const { return m_format; }
    std::uint32_t frameCapacity() const { return m_frameCapacity; }
    std::uint32_t frameLength() const { return m_frameLength; }

    // Throws std::out_of_range beyond the capacity.
    void setFrameLength(std::uint32_t frames);

    // Nothing when the buffer holds integers or there is no such channel.
    std::optional<FloatChannel> floatChannelData(std::uint32_t channel) const;

    // The whole storage in the format's layout, for filling the buffer:
    // interleaved frames, or each channel's frameCapacity() samples in turn.
    // Empty when Sample is not the buffer's sample type.
    template <typename Sample> std::span<Sample> samples()
    {
        auto* storage = std::get_if<std::vector<Sample>>(&m_storage);
        return storage ? std::span<Sample>(*storage) : std::span<Sample>();
    }

    // The first frameLength() frames as interleaved floats: the buffer's own
    // storage when it already is that, else a converted copy put in scratch.
    std::span<const float> interleavedFloats(std::vector<float>& scratch) const;

private:
    using Storage = std::variant<std::vector<float>, std::vector<std::int16_t>, std::vector<std::int32_t>>;

    AudioBuffer(const AudioFormat& format, std::uint32_t frameCapacity, Storage storage);

    bool isInterleaved() const;
    float sampleAsFloat(std::uint32_t frame, std::uint32_t channel) const;

    AudioFormat m_format;
    std::uint32_t m_frameCapacity;
    std::uint32_t m_frameLength = 0;
    Storage m_storage;
};

} // namespace platform
