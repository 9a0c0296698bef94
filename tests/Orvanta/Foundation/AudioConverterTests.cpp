/*
 * Drives AudioConverter with synthetic buffers and recorded speech, and checks samples, log lines
 * and errors. The cases cover the routes a buffer can take: a plain copy when it already has the
 * target format, filtered conversion for stereo, and averaging with linear interpolation for four
 * channels. Which route ran is told from the log text and from exact or approximate sample values.
 * File conversion is compared with a direct read of the same clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Platform/Base/AudioFile.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Support/AudioFixtures.h"
#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"

namespace {

using orvanta::AudioConverter;
using orvanta::AudioConverterError;
using platform::AudioBuffer;
using platform::AudioFormat;
using platform::ChannelLayout;
using platform::SampleFormat;

// The defaults describe planar float samples, so most tests name only the rate and the channel
// count.
AudioFormat format(double rate, std::uint32_t channels, SampleFormat sampleFormat = SampleFormat::float32,
    ChannelLayout layout = ChannelLayout::nonInterleaved)
{
    return AudioFormat { rate, channels, sampleFormat, layout };
}

// A full buffer whose channel c holds fill(frame, c), in the format's own layout.
template <typename Sample = float, typename Fill>
AudioBuffer makeBuffer(const AudioFormat& bufferFormat, std::uint32_t frames, Fill fill)
{
    // The capacity equals the frame count, which makes the distance between two planar channels
    // exactly `frames` samples.
    auto buffer = AudioBuffer::create(bufferFormat, frames).value();
    auto storage = buffer.samples<Sample>();
    const auto channels = bufferFormat.channelCount;
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            // Frame 2 of channel 1 in a stereo buffer of 4800 frames lands at 2 * 2 + 1 = 5 when
            // interleaved and at 4800 + 2 = 4802 when planar.
            const auto index = bufferFormat.layout == ChannelLayout::interleaved
                ? std::size_t { frame } * channels + channel
                : std::size_t { channel } * frames + frame;
            storage[index] = static_cast<Sample>(fill(frame, channel));
        }
    // Writing samples does not change the length. Without this call the converter would see an
    // empty buffer, as with the 512-frame one in the first test.
    buffer.setFrameLength(frames);
    return buffer;
}

std::vector<float> readWhole(const std::filesystem::path& path)
{
    // Asking for the largest possible count means reading to the end, so the caller need not know
    // the length.
    platform::AudioFile file(path);
    return file.readInterleavedFrames(std::numeric_limits<std::uint64_t>::max());
}

TEST(AudioConverter, TargetFormatBuffersAreCopiedAsTheyAre)
{
    const AudioConverter converter;
    const auto buffer = makeBuffer(format(16000, 1), 1600, [](auto frame, auto) { return std::sin(frame * 0.1); });
    testing_support::LogRecorder log;
    // Exact equality holds only because nothing is filtered or rescaled on this route.
    EXPECT_EQ(converter.resampleBuffer(buffer), buffer.floatChannelData(0)->copy());
    EXPECT_EQ(converter.resampleBuffer(buffer).size(), 1600u);
    // The missing log line shows that the conversion step was not entered at all.
    EXPECT_FALSE(log.contains("Audio conversion"));

    // The buffer has room for 512 frames but its length was never set, so there is nothing to
    // return.
    EXPECT_TRUE(converter.resampleBuffer(AudioBuffer::create(format(16000, 1), 512).value()).empty());

    // Source and target formats match here too, but the samples are int16. The expected result is
    // an empty vector, neither the four values nor an exception.
    const AudioConverter integerTarget(format(16000, 1, SampleFormat::int16));
    const auto integers
        = makeBuffer<std::int16_t>(format(16000, 1, SampleFormat::int16), 4, [](auto, auto) { return 1000; });
    EXPECT_TRUE(integerTarget.resampleBuffer(integers).empty());
}

TEST(AudioConverter, StereoGoesThroughTheFilter)
{
    const AudioConverter converter;
    // Both layouts must give the same tone; a mix-up in the indexing would scramble frames and
    // channels.
    for (const auto layout : { ChannelLayout::nonInterleaved, ChannelLayout::interleaved }) {
        const auto buffer = makeBuffer(format(48000, 2, SampleFormat::float32, layout), 4800,
            [](auto frame, auto) { return 0.5 * std::sin(frame * 0.05); });
        testing_support::LogRecorder log;
        // The rate falls by 48000 / 16000 = 3, so output sample 800 corresponds to input frame
        // 2400. It lies mid-buffer, away from the filter's edge effects.
        const auto samples = converter.resampleBuffer(buffer);
        // 4800 frames at 48 kHz last 0.1 s, which is 1600 samples at 16 kHz; the filter may add or
        // drop a few at the ends.
        EXPECT_NEAR(static_cast<double>(samples.size()), 1600.0, 2.0);
        EXPECT_TRUE(log.contains(platform::LogLevel::debug, "Audio conversion: 4800 samples → "));
        // The logged ratio is output over input and uses the actual output size, so it is about
        // 0.333 rather than a fixed constant.
        EXPECT_TRUE(log.contains(fmt::format("{} samples, ratio: {}", samples.size(), samples.size() / 4800.0)));
        // Both channels carry the same tone, so their average is the tone.
        EXPECT_NEAR(samples[800], 0.5 * std::sin(2400 * 0.05), 1e-3);
    }
}

TEST(AudioConverter, IntegerSamplesAreReadAsFloats)
{
    const AudioConverter converter;
    // Division by 32768 maps 16384 to 0.5 and -32768 to exactly -1, while 32767 stays just below
    // 1. The rate is already 16 kHz and the sound mono, so no other step alters the values.
    const std::int16_t values[] = { 16384, -32768, 0, 32767 };
    const auto buffer = makeBuffer<std::int16_t>(
        format(16000, 1, SampleFormat::int16), 4, [&](auto frame, auto) { return values[frame]; });
    EXPECT_EQ(converter.resampleBuffer(buffer), (std::vector<float> { 0.5f, -1.0f, 0.0f, 32767.0f / 32768.0f }));
}

// Channel c of frame i holds i + 2c - 3, so four channels average to i.
double rampAroundFrame(std::uint32_t frame, std::uint32_t channel)
{
    // Frame 0 holds -3, -1, 1 and 3, whose mean is 0. Dropping or repeating a channel would shift
    // the average and show up at once.
    return frame + 2.0 * channel - 3.0;
}

TEST(AudioConverter, ManyChannelsAreAveragedAndInterpolated)
{
    const AudioConverter converter;
    testing_support::LogRecorder log;
    // Three input frames go into one output sample, so output i sits on input frame 3i and 480
    // frames give 160 samples. The last one comes from frame 477.
    const auto down = converter.resampleBuffer(makeBuffer(format(48000, 4), 480, rampAroundFrame));
    ASSERT_EQ(down.size(), 160u);
    for (std::size_t index = 0; index < down.size(); ++index)
        ASSERT_FLOAT_EQ(down[index], 3.0f * index) << index;
    EXPECT_TRUE(log.contains(platform::LogLevel::debug, "Manual resampling: 4 channels → mono, 48000.0Hz → 16000.0Hz"));

    // Four channels at the target rate must still be averaged; only the interpolation step becomes
    // one frame.
    const auto same = converter.resampleBuffer(makeBuffer(format(16000, 4), 480, rampAroundFrame));
    ASSERT_EQ(same.size(), 480u);
    EXPECT_EQ(same[479], 479.0f);

    // Up-sampling halves the steps and holds the last sample.
    const auto up = converter.resampleBuffer(makeBuffer(format(8000, 4), 3, rampAroundFrame));
    // Three frames at 8 kHz become six samples at positions 0, 0.5, 1, 1.5, 2 and 2.5. The last
    // position has no right-hand neighbour, so frame 2 is used again.
    EXPECT_EQ(up, (std::vector<float> { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.0f }));

    // The averaging route takes float channels only, so four int16 channels must end in an
    // exception instead of samples.
    const auto integers = makeBuffer<std::int16_t>(format(48000, 4, SampleFormat::int16), 48, rampAroundFrame);
    try {
        converter.resampleBuffer(integers);
        FAIL() << "integer channels were averaged";
    } catch (const AudioConverterError& error) {
        EXPECT_EQ(error.kind(), AudioConverterError::Kind::failedToCreateBuffer);
    }
}

TEST(AudioConverter, ErrorsDescribeThemselves)
{
    EXPECT_STREQ(
        AudioConverterError::conversionFailed("The disk is full").what(), "Audio conversion failed: The disk is full");
    // A missing reason is replaced by fixed text, so the message never ends after the colon.
    EXPECT_STREQ(AudioConverterError::conversionFailed(std::nullopt).what(), "Audio conversion failed: Unknown error");
    EXPECT_STREQ(AudioConverterError::failedToCreateConverter().what(), "Failed to create audio converter");
    EXPECT_STREQ(AudioConverterError::failedToCreateBuffer().what(), "Failed to create conversion buffer");
}

TEST(AudioConverter, RefusesRatesThatGiveNoBuffer)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double sourceRate;
        std::uint32_t channels;
        double targetRate;
        std::uint32_t frames;
    };
    // The last two rows ask for 300000 * 16000 = 4.8e9 output frames, more than the 4294967295 a
    // 32-bit frame count can hold. Rows with four channels repeat a fault of the mono rows because
    // those buffers take the averaging route, which needs the same checks.
    const Case cases[] = {
        { "source rate 0", 0, 1, 16000, 1600 },
        { "source rate 0, four channels", 0, 4, 16000, 1600 },
        { "source rate not a number", nan, 2, 16000, 1600 },
        { "negative source rate", -44100, 1, 16000, 1600 },
        { "target rate 0", 44100, 1, 0, 1600 },
        { "more frames than a buffer counts", 1, 1, 16000, 300000 },
        { "more frames than a buffer counts, four channels", 1, 4, 16000, 300000 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const AudioConverter converter(format(item.targetRate, 1));
        const auto buffer
            = makeBuffer(format(item.sourceRate, item.channels), item.frames, [](auto, auto) { return 0.1; });
        try {
            converter.resampleBuffer(buffer);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "converted";
        } catch (const AudioConverterError& error) {
            // The kind must be conversionFailed, not failedToCreateBuffer: the rates are the
            // cause, and the message has to quote them in Hz.
            EXPECT_EQ(error.kind(), AudioConverterError::Kind::conversionFailed);
            EXPECT_TRUE(std::string_view(error.what()).starts_with("Audio conversion failed: ")) << error.what();
            EXPECT_NE(std::string_view(error.what()).find(" Hz"), std::string_view::npos) << error.what();
        }
    }
}

TEST(AudioConverter, RecordedSpeechComesBackAt16Kilohertz)
{
    const auto original = readWhole(testing_support::speechClip());
    const AudioConverter converter;
    // The clip must come back sample for sample as a direct read gives it, which also makes it the
    // reference for the copies below.
    EXPECT_EQ(converter.resampleAudioFile(testing_support::speechClip()), original);

    testing_support::TemporaryDirectory folder;
    for (const char* rate : { "44100", "48000", "22050" }) {
        SCOPED_TRACE(rate);
        const auto copy = folder / fmt::format("speech-{}.wav", rate);
        // Sox writes each copy in stereo at another rate, so reading it back exercises both the
        // channel mix and the rate change.
        testing_support::runSox({ testing_support::speechClip().string(), "-r", rate, "-c", "2", copy.string() });
        const auto samples = converter.resampleAudioFile(copy);
        // Two conversions each round the length, hence the slack of three samples.
        EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(original.size()), 3.0);
        // The two resamplers filter differently, so the waveforms are compared by correlation
        // instead of value by value.
        EXPECT_GT(testing_support::correlation(samples, original), 0.99);
    }
}

TEST(AudioConverter, FileErrorsPassThrough)
{
    const AudioConverter converter;
    testing_support::TemporaryDirectory folder;
    // 2000 equal bytes form no audio header, so this file exists but cannot be opened as sound.
    // Both it and the missing file must surface as FileError, not wrapped in an
    // AudioConverterError.
    platform::writeFileAtomically(folder / "noise.wav", std::string(2000, '\x13'));
    for (const char* name : { "missing.wav", "noise.wav" }) {
        SCOPED_TRACE(name);
        EXPECT_THROW(converter.resampleAudioFile(folder / name), platform::FileError);
    }
}

} // namespace
