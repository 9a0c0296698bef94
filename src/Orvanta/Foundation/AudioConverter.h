// Turns PCM buffers and audio files into the samples the speech models
// consume: by default 16 kHz mono float. The result is always one channel
// (the average of the source's channels) at the target's sample rate, as
// plain floats whatever the target's sample format.
//
// Holds nothing mutable: every call makes its own resampler and buffers, so
// one converter may be used from several threads at once.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Foundation/AudioConverterError.h"
#include "Platform/Base/AudioBuffer.h"
#include "Platform/Base/AudioFormat.h"

namespace orvanta {

class AudioConverter {
public:
    // 32-bit float, 16000 Hz, one channel, not interleaved.
    static platform::AudioFormat defaultTargetFormat();

    explicit AudioConverter(std::optional<platform::AudioFormat> targetFormat = std::nullopt);

    const platform::AudioFormat& targetFormat() const { return m_targetFormat; }

    // Throws AudioConverterError. A buffer already in the target format is
    // copied as it is (empty when it holds no float samples or no frames).
    std::vector<float> resampleBuffer(const platform::AudioBuffer& buffer) const;

    // Reads the whole file and converts it. The file's own errors pass
    // through as platform::FileError, among them a file longer than one
    // buffer counts; conversion failures are AudioConverterError.
    std::vector<float> resampleAudioFile(const std::filesystem::path& path) const;

private:
    bool isTargetFormat(const platform::AudioFormat& format) const;
    std::vector<float> convertBuffer(const platform::AudioBuffer& buffer, const platform::AudioFormat& target) const;
    std::vector<float> filterResample(
        const platform::AudioBuffer& buffer, const platform::AudioFormat& target, std::size_t firstPassCapacity) const;
    std::vector<float> linearResample(const platform::AudioBuffer& buffer, const platform::AudioFormat& target) const;

    AppLogger m_logger { "AudioConverter" };
    platform::AudioFormat m_targetFormat;
};

} // namespace orvanta
