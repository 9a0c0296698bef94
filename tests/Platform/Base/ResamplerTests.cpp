/*
 * Checks that Resampler changes the sample rate and mixes interleaved channels down to one,
 * keeping pitch, level and length. Input goes either through convert in one call or through
 * process block by block followed by finish, and both ways must agree. Signals are synthetic
 * tones, so the expected frequency and peak are known, and small helpers measure the differences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "Platform/Base/Resampler.h"
#include "Support/AudioFixtures.h"

namespace {

using platform::Resampler;
using testing_support::tone;

// Feeds the signal in blocks whose frame counts cycle through blockFrames.
std::vector<float> resampleInBlocks(
    Resampler& resampler, std::span<const float> interleaved, std::span<const std::size_t> blockFrames)
{
    std::vector<float> output;
    std::size_t offset = 0;
    // An empty block moves nothing forward, so blockFrames needs at least one entry above zero for
    // the loop to end.
    for (std::size_t block = 0; offset < interleaved.size(); ++block) {
        const auto frames = blockFrames[block % blockFrames.size()];
        // Counts samples, not frames, and trims the last block to what is left. Multiplying by the
        // channels keeps blocks on frame borders.
        const auto count = std::min(frames * resampler.channels(), interleaved.size() - offset);
        const auto part = resampler.process(interleaved.subspan(offset, count));
        output.insert(output.end(), part.begin(), part.end());
        offset += count;
    }
    // Collects the samples still held back for want of later input; without them the output would
    // be too short.
    const auto tail = resampler.finish();
    output.insert(output.end(), tail.begin(), tail.end());
    return output;
}

// Looks at the common length alone, so callers first assert that the sizes are equal.
float largestDifference(std::span<const float> first, std::span<const float> second)
{
    float largest = 0.0f;
    for (std::size_t index = 0; index < std::min(first.size(), second.size()); ++index)
        largest = std::max(largest, std::fabs(first[index] - second[index]));
    return largest;
}

// The largest magnitude, or 0 for an empty span.
float peak(std::span<const float> samples)
{
    float largest = 0.0f;
    for (const float sample : samples)
        largest = std::max(largest, std::fabs(sample));
    return largest;
}

TEST(Resampler, KeepsToneFrequencyAndLength)
{
    struct Case {
        double sourceRate;
        double targetRate;
        std::uint32_t channels;
        double frequency;
    };
    const Case cases[] = {
        { 44100, 16000, 1, 1000 },
        { 48000, 16000, 2, 440 },
        { 22050, 16000, 1, 3000 },
        { 16000, 48000, 1, 1000 },
        { 44100, 48000, 2, 7000 },
        { 96000, 16000, 2, 250 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.sourceRate << " Hz → " << item.targetRate << " Hz, " << item.channels
                                        << " channels, " << item.frequency << " Hz");
        // One and a half seconds: 66150 frames at 44100 Hz should become 24000 at 16000 Hz.
        const std::size_t frames = static_cast<std::size_t>(item.sourceRate * 1.5);
        const auto output = Resampler::convert(tone(item.frequency, item.sourceRate, frames, item.channels),
            item.sourceRate, item.targetRate, item.channels);
        const double expectedLength = std::round(static_cast<double>(frames) * item.targetRate / item.sourceRate);
        // The output is mono, so its size is compared with frames and the channel count plays no
        // part.
        EXPECT_NEAR(static_cast<double>(output.size()), expectedLength, 2.0);
        // The measured frequency may be off by one bin, about 3.9 Hz at 16000 Hz.
        const double binWidth = item.targetRate / 4096;
        EXPECT_NEAR(testing_support::dominantFrequency(output, item.targetRate), item.frequency, binWidth);
        // The pass band keeps the level; a tenth of the way in skips the filter's onset.
        EXPECT_NEAR(peak(std::span(output).subspan(output.size() / 10)), 0.5f, 0.01f);
    }
}

TEST(Resampler, BlocksGiveTheSameSamplesAsOneCall)
{
    constexpr double sourceRate = 44100;
    constexpr double targetRate = 16000;
    // The odd 123 frames leave a partial last block: 88323 frames are 86 blocks of 1024 and 259
    // more.
    constexpr std::size_t frames = 44100 * 2 + 123;
    // The fixed seed repeats the same noise on every run.
    std::mt19937 generator(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    auto signal = tone(523.25, sourceRate, frames, 2);
    for (auto& sample : signal)
        sample += noise(generator);
    const auto whole = Resampler::convert(signal, sourceRate, targetRate, 2);

    const std::vector<std::size_t> microphoneTap { 1024 };
    // Empty and single-frame blocks between large ones test that the stream's state carries over
    // wherever the cuts fall.
    const std::vector<std::size_t> irregular { 1, 0, 3, 17, 1024, 0, 4099, 2 };
    for (const auto& blocks : { microphoneTap, irregular }) {
        Resampler resampler(sourceRate, targetRate, 2);
        const auto streamed = resampleInBlocks(resampler, signal, blocks);
        ASSERT_EQ(streamed.size(), whole.size());
        EXPECT_LT(largestDifference(streamed, whole), 1e-5f);
        // After finish() the same resampler starts a fresh stream.
        const auto again = resampleInBlocks(resampler, signal, blocks);
        ASSERT_EQ(again.size(), streamed.size());
        EXPECT_LT(largestDifference(again, streamed), 1e-6f);
    }
}

TEST(Resampler, MixesChannelsDownToTheirAverage)
{
    constexpr std::size_t frames = 16000;
    const auto left = tone(1000, 48000, frames);
    std::vector<float> opposite(2 * frames);
    std::vector<float> oneSided(2 * frames, 0.0f);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Opposite channels average to zero, so the mix must be silent. With the right channel
        // left at zero, the average is half of the left.
        opposite[2 * frame] = left[frame];
        opposite[2 * frame + 1] = -left[frame];
        oneSided[2 * frame] = left[frame];
    }
    EXPECT_LT(peak(Resampler::convert(opposite, 48000, 16000, 2)), 1e-6f);
    const auto mono = Resampler::convert(left, 48000, 16000, 1);
    const auto halved = Resampler::convert(oneSided, 48000, 16000, 2);
    ASSERT_EQ(halved.size(), mono.size());
    for (std::size_t index = 0; index < mono.size(); index += 101)
        ASSERT_NEAR(halved[index], mono[index] / 2, 1e-6f) << index;
}

TEST(Resampler, EqualRatesOnlyMixDown)
{
    // The frame averages are (0.25 + 0.75) / 2 = 0.5, (-1 + 0.5) / 2 = -0.25 and 0.125, all exact
    // in floats.
    const std::vector<float> stereo { 0.25f, 0.75f, -1.0f, 0.5f, 0.125f, 0.125f };
    Resampler resampler(16000, 16000, 2);
    EXPECT_EQ(resampler.process(stereo), (std::vector<float> { 0.5f, -0.25f, 0.125f }));
    // Equal rates hold nothing back, so there is no tail.
    EXPECT_TRUE(resampler.finish().empty());
    // Read as one channel, the same six values pass through unchanged.
    EXPECT_EQ(Resampler::convert(stereo, 44100, 44100, 1), stereo);
}

TEST(Resampler, RefusesWhatItCannotResample)
{
    // NaN compares false with everything, so a plain test for rates of zero or less would let it
    // through.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double sourceRate;
        double targetRate;
        std::uint32_t channels;
    };
    const Case cases[] = { { 0, 16000, 1 }, { 44100, 0, 1 }, { -48000, 16000, 1 }, { nan, 16000, 1 },
        { 44100, infinity, 1 }, { 44100, 16000, 0 } };
    for (const auto& item : cases)
        EXPECT_THROW(Resampler(item.sourceRate, item.targetRate, item.channels), std::invalid_argument)
            << item.sourceRate << " → " << item.targetRate << ", " << item.channels << " channels";

    Resampler stereo(48000, 16000, 2);
    // Three samples are one and a half stereo frames; process takes whole frames and does not keep
    // the odd sample for the next call.
    const std::vector<float> halfFrame { 0.1f, 0.2f, 0.3f };
    EXPECT_THROW(stereo.process(halfFrame), std::invalid_argument);
}

} // namespace
