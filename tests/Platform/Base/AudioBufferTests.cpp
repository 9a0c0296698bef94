/*
 * Checks that audio samples come back as the same interleaved floats whatever their storage, and
 * that impossible shapes and lengths are refused. The first test writes raw samples at
 * hand-computed positions, sets the frame length and reads through the converting accessors.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Base/AudioBuffer.h"

namespace {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::ChannelLayout;
using platform::SampleFormat;

// Two frames of two channels, left 1 and 2, right -1 and -2, in each layout
// and sample type; read back they are always the same interleaved floats.
TEST(AudioBuffer, ReadsEveryLayoutAsInterleavedFloats)
{
    // These fractions scale to whole numbers in both integer types, 0.5 to 16384 in int16 for
    // example, so exact comparison is fair.
    const std::vector<float> expected { 0.5f, -0.5f, 0.25f, -0.25f };
    struct Case {
        SampleFormat sampleFormat;
        ChannelLayout layout;
    };
    const Case cases[] = {
        { SampleFormat::float32, ChannelLayout::interleaved },
        { SampleFormat::float32, ChannelLayout::nonInterleaved },
        { SampleFormat::int16, ChannelLayout::nonInterleaved },
        { SampleFormat::int32, ChannelLayout::interleaved },
    };
    for (const auto& item : cases) {
        // A capacity beyond the length shows that planes are capacity apart.
        auto buffer = AudioBuffer::create(AudioFormat { 8000, 2, item.sampleFormat, item.layout }, 3).value();
        const bool interleaved = item.layout == ChannelLayout::interleaved;
        // Maps an interleaved index to its place in storage. With a capacity of 3 the right plane
        // starts at 3, so left, right, left, right land at 0, 3, 1, 4.
        const std::size_t order[] = { 0, interleaved ? 1u : 3u, interleaved ? 2u : 1u, interleaved ? 3u : 4u };
        const double scale = item.sampleFormat == SampleFormat::int16 ? 32768.0
            : item.sampleFormat == SampleFormat::int32                ? 2147483648.0
                                                                      : 1.0;
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const double value = expected[index] * scale;
            // The three writes rely on samples<T>() being empty for a type the buffer does not
            // hold, so one of them takes effect per case.
            if (auto floats = buffer.samples<float>(); !floats.empty())
                floats[order[index]] = static_cast<float>(value);
            if (auto shorts = buffer.samples<std::int16_t>(); !shorts.empty())
                shorts[order[index]] = static_cast<std::int16_t>(value);
            if (auto integers = buffer.samples<std::int32_t>(); !integers.empty())
                integers[order[index]] = static_cast<std::int32_t>(value);
        }
        // Two of the three frames count as filled, so the reads below must give four floats and
        // leave out the spare frame.
        buffer.setFrameLength(2);
        std::vector<float> scratch;
        const auto frames = buffer.interleavedFloats(scratch);
        EXPECT_EQ(std::vector<float>(frames.begin(), frames.end()), expected);
        EXPECT_EQ(buffer.floatChannelData(1).has_value(), item.sampleFormat == SampleFormat::float32);
        if (const auto right = buffer.floatChannelData(1)) {
            EXPECT_EQ(right->copy(), (std::vector<float> { -0.5f, -0.25f }));
        }
    }
}

TEST(AudioBuffer, RefusesWhatItCannotHold)
{
    // create reports a bad format through an empty result, while fromInterleaved below throws.
    EXPECT_FALSE(AudioBuffer::create(AudioFormat { 16000, 0 }, 16).has_value());
    auto buffer = AudioBuffer::create(AudioFormat {}, 16).value();
    EXPECT_THROW(buffer.setFrameLength(17), std::out_of_range);
    EXPECT_FALSE(buffer.floatChannelData(1).has_value());
    // Three samples do not divide into stereo frames. Zero channels are refused even with no
    // samples.
    EXPECT_THROW(AudioBuffer::fromInterleaved(16000, 2, { 0.1f, 0.2f, 0.3f }), std::length_error);
    EXPECT_THROW(AudioBuffer::fromInterleaved(16000, 0, {}), std::length_error);
    const auto full = AudioBuffer::fromInterleaved(44100, 2, { 0.1f, 0.2f, 0.3f, 0.4f });
    EXPECT_EQ(full.frameLength(), 2u);
    EXPECT_EQ(full.format().layout, ChannelLayout::interleaved);
}

} // namespace
