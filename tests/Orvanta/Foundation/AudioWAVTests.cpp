/*
 * Checks the WAV bytes that AudioWAV::data builds: a 44-byte header followed by mono 16-bit
 * samples scaled to the loudest one. Small helpers pick header fields and samples out of the byte
 * string, and a last test has AudioFile read the result back. Input that the header fields cannot
 * express must be refused with invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sys/mman.h>

#include "Orvanta/Foundation/AudioWAV.h"
#include "Platform/Base/AudioFile.h"
#include "Platform/Base/Files.h"
#include "Support/AudioFixtures.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace AudioWAV = orvanta::AudioWAV;

// Reads a little-endian field from its highest byte down. The cast to unsigned char keeps bytes
// from 0x80 upwards from being sign-extended into the bits above.
std::uint32_t uint32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

std::vector<std::int16_t> pcmSamples(const std::string& bytes)
{
    // Expects at least the 44 header bytes, since the subtraction is unsigned.
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

TEST(AudioWAV, WritesTheHeaderAndNormalisedSamples)
{
    const std::vector<float> samples { 0.5f, -0.25f };
    const auto bytes = AudioWAV::data(samples, 24000);
    // The explicit length of 48 is needed because the text contains zero bytes. The size field
    // 0x28 is 36 + 4 data bytes, 0x5dc0 is 24000 and 0xbb80 the 48000 bytes per second. The peak
    // 0.5 scales to 32767, and -0.25 to -16383.5, cut to -16383.
    const std::string expected("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\xc0\x5d\0\0\x80\xbb\0\0\x02\0\x10\0"
                               "data\x04\0\0\0\xff\x7f\x01\xc0",
        48);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(pcmSamples(bytes), (std::vector<std::int16_t> { 32767, -16383 }));
}

TEST(AudioWAV, SampleConversion)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        std::vector<std::int16_t> expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Samples are divided by the peak, multiplied by 32767 and cut towards zero, so 2.0 and -1.0
    // give 32767 and -16383. A NaN does not disturb the peak and comes out as 32767. Silence has a
    // peak of zero and must not be divided by it.
    const Case cases[] = {
        { "full scale", { 1.0f, -1.0f, 0.5f, -0.00001f }, { 32767, -32767, 16383, 0 } },
        { "louder than full scale", { 2.0f, -1.0f }, { 32767, -16383 } },
        { "not a number", { 0.5f, nan, -0.5f }, { 32767, 32767, -32767 } },
        { "silence is not normalised", { 0.0f, 0.0f, -0.0f }, { 0, 0, 0 } },
        { "no samples", {}, {} },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto bytes = AudioWAV::data(item.samples, 16000);
        ASSERT_EQ(bytes.size(), 44 + 2 * item.samples.size());
        EXPECT_EQ(uint32At(bytes, 40), 2 * item.samples.size());
        EXPECT_EQ(uint32At(bytes, 4), 36 + 2 * item.samples.size());
        EXPECT_EQ(pcmSamples(bytes), item.expected);
    }
}

TEST(AudioWAV, RatesAreTruncatedToWholeHertz)
{
    const auto fractional = AudioWAV::data({}, 22050.75);
    EXPECT_EQ(uint32At(fractional, 24), 22050u);
    // The byte rate is twice the truncated rate; doubling 22050.75 first would give 44101.
    EXPECT_EQ(uint32At(fractional, 28), 44100u);
    // The byte rate sets this limit: twice 2147483647 still fits in 32 bits, while twice
    // 2147483648 does not.
    const auto largest = AudioWAV::data({}, AudioWAV::maximumSampleRate);
    EXPECT_EQ(uint32At(largest, 24), 2147483647u);
    EXPECT_EQ(uint32At(largest, 28), 4294967294u);
    EXPECT_EQ(uint32At(AudioWAV::data({}, 0), 24), 0u);
}

TEST(AudioWAV, RefusesWhatTheHeaderCannotHold)
{
    for (const double rate : { -1.0, 2147483648.0, std::nan(""), std::numeric_limits<double>::infinity() })
        EXPECT_THROW(AudioWAV::data({}, rate), std::invalid_argument) << rate;

    // One sample too many, in untouched zero pages the refusal never reads.
    const std::size_t count = AudioWAV::maximumSampleCount + 1;
    // The mapping reserves addresses without committing memory, so the huge span costs almost
    // nothing as long as the count is checked before a sample is read.
    void* pages = ::mmap(nullptr, count * sizeof(float), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    EXPECT_THROW(AudioWAV::data(std::span(static_cast<const float*>(pages), count), 16000), std::invalid_argument);
    ::munmap(pages, count * sizeof(float));
}

TEST(AudioWAV, SoundFileReadersReadItBack)
{
    platform::AudioFile clip(testing_support::speechClip());
    const auto speech = clip.readInterleavedFrames(testing_support::speechClipFrames);
    // The writer normalises to the peak, so the samples read back must be compared with speech
    // divided by it.
    float peak = 0.0f;
    for (const float sample : speech)
        peak = std::max(peak, std::fabs(sample));

    testing_support::TemporaryDirectory folder;
    platform::writeFileAtomically(folder / "speech.wav", AudioWAV::data(speech, 16000));
    platform::AudioFile written(folder / "speech.wav");
    EXPECT_EQ(written.format().sampleRate, 16000.0);
    EXPECT_EQ(written.format().channelCount, 1u);
    const auto samples = written.readInterleavedFrames(testing_support::speechClipFrames);
    ASSERT_EQ(samples.size(), speech.size());
    for (std::size_t index = 0; index < samples.size(); ++index)
        ASSERT_NEAR(samples[index], speech[index] / peak, 2.0 / 32767) << index;
}

} // namespace
