// The shape of PCM audio: how many frames a second, how many channels, how
// each sample is stored and whether the channels are interleaved. A plain
// description; AudioBuffer decides which formats it can hold.
#pragma once

#include <cstdint>

namespace platform {

enum class SampleFormat { float32, int16, int32 };

// Interleaved samples go frame after frame (L R L R ...); non-interleaved
// ones keep each channel in its own run. One channel is the same either way.
enum class ChannelLayout { interleaved, nonInterleaved };

struct AudioFormat {
    double sampleRate = 16000.0;
    std::uint32_t channelCount = 1;
    SampleFormat sampleFormat = SampleFormat::float32;
    ChannelLayout layout = ChannelLayout::nonInterleaved;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

} // namespace platform
