/*
 * Builds the whole file in one string: the limits are checked first, then the header is written
 * from the sample count, then the samples follow. The input is read twice, once to find the peak
 * and once to divide by it and convert. LittleEndianWriter appends to the caller's string, so the
 * order of calls is the layout of the file.
 */
#include "Orvanta/Foundation/AudioWAV.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace orvanta::AudioWAV {
namespace {

constexpr std::size_t headerSize = 44;
constexpr std::uint32_t formatChunkSize = 16;
constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t channelCount = 1;
constexpr std::uint16_t bytesPerSample = 2;
constexpr std::uint16_t bitsPerSample = 16;
constexpr float fullScale = 32767.0f;

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::string& bytes)
        : m_bytes(bytes)
    {
    }

    void text(std::string_view fourCharacterCode) { m_bytes.append(fourCharacterCode); }
    void uint16(std::uint16_t value) { integer(value, 2); }
    void uint32(std::uint32_t value) { integer(value, 4); }

private:
    void integer(std::uint32_t value, int byteCount)
    {
        // Shifting picks the bytes, so the host's byte order does not matter: 0x1234 is appended
        // as 34, then 12.
        for (int index = 0; index < byteCount; ++index)
            m_bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
    }

    std::string& m_bytes;
};

void checkEncodable(std::size_t sampleCount, double sampleRate)
{
    // The range is tested positively and then negated, so that not-a-number, which fails both
    // comparisons, is rejected too.
    if (!(sampleRate >= 0.0 && sampleRate <= maximumSampleRate))
        throw std::invalid_argument(
            fmt::format("A WAV file needs a sample rate from 0 to {} Hz, not {}", maximumSampleRate, sampleRate));
    if (sampleCount > maximumSampleCount)
        throw std::invalid_argument(
            fmt::format("A WAV file holds at most {} samples, not {}", maximumSampleCount, sampleCount));
}

// Not-a-number samples are left out of the peak; they are written at full scale.
float peakMagnitude(std::span<const float> samples)
{
    float peak = 0.0f;
    // peak has to stay the first argument: std::max returns its first argument when the other is
    // not a number.
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

std::int16_t toPcm16(float sample)
{
    if (std::isnan(sample) || sample >= 1.0f)
        return static_cast<std::int16_t>(fullScale);
    // The cast truncates toward zero: 0.5 gives 16383 and -1 gives -32767, so -32768 is never
    // written.
    return static_cast<std::int16_t>(std::max(sample, -1.0f) * fullScale);
}

void writeHeader(LittleEndianWriter& writer, std::uint32_t dataSize, std::uint32_t sampleRate)
{
    writer.text("RIFF");
    // The size counts what follows this field: the 44 header bytes less the first 8, plus the
    // data.
    writer.uint32(36 + dataSize);
    writer.text("WAVE");
    writer.text("fmt ");
    writer.uint32(formatChunkSize);
    writer.uint16(pcmFormat);
    writer.uint16(channelCount);
    writer.uint32(sampleRate);
    writer.uint32(sampleRate * bytesPerSample);
    writer.uint16(channelCount * bytesPerSample);
    writer.uint16(bitsPerSample);
    writer.text("data");
    writer.uint32(dataSize);
}

} // namespace

std::string data(std::span<const float> samples, double sampleRate)
{
    checkEncodable(samples.size(), sampleRate);
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::string bytes;
    bytes.reserve(headerSize + dataSize);
    LittleEndianWriter writer(bytes);
    writeHeader(writer, dataSize, static_cast<std::uint32_t>(sampleRate));
    const float peak = peakMagnitude(samples);
    // A silent input has peak 0. Dividing by 1 keeps its zeros, where 0/0 would be not-a-number
    // and come out at full scale.
    const float scale = peak > 0.0f ? peak : 1.0f;
    for (const float sample : samples)
        writer.uint16(static_cast<std::uint16_t>(toPcm16(sample / scale)));
    return bytes;
}

} // namespace orvanta::AudioWAV
