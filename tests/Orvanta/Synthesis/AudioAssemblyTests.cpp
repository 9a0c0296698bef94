/*
 * Checks how the synthesizer joins the samples of its chunks into one WAV and how it changes their
 * speed without changing the pitch. Chunks meet either in a crossfade of 192 samples or with
 * silence between them, and the joined sound is scaled by its peak. The tests feed constant
 * levels, whose joints can be computed by hand, and pure tones, whose pitch can be measured
 * afterwards. The WAV bytes are decoded back to floats, so header, scaling and sample format are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::KokoroSynthesizer;

std::vector<float> constant(size_t count, float value)
{
    return std::vector<float>(count, value);
}

// The pause is set on the chunk and on its info alike, so both tell the same story whichever is
// read.
KokoroSynthesizer::ChunkEntry entry(int index, int pauseAfterMs)
{
    KokoroSynthesizer::ChunkEntry result;
    result.chunk.pauseAfterMs = pauseAfterMs;
    result.chunk.text = "chunk " + std::to_string(index);
    result.info.index = index;
    result.info.text = result.chunk.text;
    result.info.pauseAfterMs = pauseAfterMs;
    return result;
}

// The output samples of a WAV: 16-bit PCM after the 44-byte header.
std::vector<float> wavSamples(const std::string& wav)
{
    std::vector<float> samples;
    // Asking for offset + 1 keeps a lone last byte from being read as half a sample.
    for (size_t offset = 44; offset + 1 < wav.size(); offset += 2) {
        const auto low = static_cast<unsigned char>(wav[offset]);
        const auto high = static_cast<unsigned char>(wav[offset + 1]);
        // The cast to 16 bits restores the sign: bytes 0x01 and 0x80 give 32769, which becomes
        // -32767 and so -1.0.
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(low | high << 8)) / 32767.0f);
    }
    return samples;
}

TEST(AudioAssemblyTest, JoinsWithCrossfadesOrPauses)
{
    struct Case {
        const char* name;
        size_t first, second;
        int pause;
        size_t length;
    };
    // A crossfade overlaps 192 samples, 8 ms at 24 kHz: 1000 + 800 - 192 = 1608. A chunk of 50
    // samples overlaps with all it has, so 1000 + 50 - 50 = 1000. A pause of 300 ms adds 300 * 24
    // = 7200 samples and overlaps nothing.
    const Case cases[] = {
        { "crossfade", 1000, 800, 0, 1608 },
        { "short chunk blends in whole", 1000, 50, 0, 1000 },
        { "negative pause joins like none", 1000, 800, -20, 1608 },
        { "pause of 300 ms", 1000, 800, 300, 1000 + 7200 + 800 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KokoroSynthesizer::ChunkSynthesisResult> results {
            { 0, constant(c.first, 0.5f), 0.1 },
            { 1, constant(c.second, -0.25f), 0.2 },
        };
        const auto result = KokoroSynthesizer::assemble(results, { entry(0, c.pause), entry(1, 0) });
        const auto output = wavSamples(result.audio);
        ASSERT_EQ(output.size(), c.length);
        // Scaled to full range by the peak of 0.5.
        EXPECT_NEAR(output.front(), 1.0f, 1e-4);
        // The chunk's own samples are scaled like the output, -0.25 / 0.5, but not blended: even
        // after a crossfade the second chunk still begins at its plain level.
        EXPECT_NEAR(result.chunks[1].samples.front(), -0.5f, 1e-6);
        EXPECT_NEAR(output.back(), -0.5f, 1e-4);
        if (c.pause > 0) {
            // The last silent sample; the second chunk starts at 8200.
            EXPECT_EQ(output[1000 + 7199], 0.0f);
        }
        ASSERT_TRUE(result.diagnostics);
        // Counts the samples as 4-byte floats, not as they stand in the WAV: 1608 samples make
        // 6432 bytes here, but 2 * 1608 + 44 = 3260 in the file.
        EXPECT_EQ(result.diagnostics->audioSampleBytes, 4 * static_cast<std::int64_t>(c.length));
        EXPECT_EQ(result.diagnostics->outputWavBytes, static_cast<std::int64_t>(result.audio.size()));
    }
}

TEST(AudioAssemblyTest, TheCrossfadeRampsFromTheEndOfOneChunkToTheNext)
{
    // With silence as the second chunk the output is simply the weight of the first, and a peak of
    // 1 leaves the scaling without effect.
    std::vector<KokoroSynthesizer::ChunkSynthesisResult> results {
        { 0, constant(1000, 1.0f), 0 },
        { 1, constant(800, 0.0f), 0 },
    };
    const auto output = wavSamples(KokoroSynthesizer::assemble(results, { entry(0, 0), entry(1, 0) }).audio);
    EXPECT_NEAR(output[807], 1.0f, 1e-4);
    EXPECT_NEAR(output[808], 1.0f, 1e-4); // weight 0 for the next chunk
    EXPECT_NEAR(output[808 + 191], 0.0f, 1e-4); // weight 1
    // The weight of the next chunk is i / 191 at overlap sample i, so both ends are reached
    // exactly; at 96 the first chunk keeps about 0.497.
    EXPECT_NEAR(output[808 + 96], 1.0f - 96.0f / 191.0f, 1e-3);
}

TEST(AudioAssemblyTest, SilenceStaysSilentAndNothingIsAnError)
{
    // A peak of 0 must not be divided by, or the output would turn into NaN.
    std::vector<KokoroSynthesizer::ChunkSynthesisResult> silent { { 0, constant(600, 0.0f), 0 } };
    const auto output = wavSamples(KokoroSynthesizer::assemble(silent, { entry(0, 0) }).audio);
    EXPECT_EQ(output, constant(600, 0.0f));
    std::vector<KokoroSynthesizer::ChunkSynthesisResult> empty { { 0, {}, 0 } };
    EXPECT_THROW(KokoroSynthesizer::assemble(empty, { entry(0, 0) }), orvanta::TTSError);
}

std::vector<float> tone(double hertz, size_t count)
{
    std::vector<float> samples(count);
    for (size_t index = 0; index < count; ++index)
        samples[index] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * index / 24000.0));
    return samples;
}

// The strongest of a few candidate frequencies around the tone.
double dominantHertz(const std::vector<float>& samples)
{
    // Starts below zero so that the first candidate is taken even if its power is 0.
    double best = 0, bestPower = -1;
    for (double hertz = 100; hertz <= 1000; hertz += 10) {
        const double power = testing_support::ToneReader::goertzel(samples, hertz);
        if (power > bestPower) {
            bestPower = power;
            best = hertz;
        }
    }
    return best;
}

TEST(AudioAssemblyTest, SpeedChangesTheLengthAndKeepsThePitch)
{
    const auto input = tone(440, 48000);
    struct Case {
        float factor;
        double expectedLength;
    };
    // The expected length is 48000 / factor, as in 48000 / 0.8 = 60000. The last two cases show
    // the lower bound: 0.05 and NaN both act like 0.1 and give 480000.
    for (const Case c : { Case { 0.5f, 96000 }, Case { 0.8f, 60000 }, Case { 1.5f, 32000 }, Case { 2.0f, 24000 },
             Case { 3.0f, 16000 }, Case { 0.05f, 480000 }, Case { std::nanf(""), 480000 } }) {
        SCOPED_TRACE(c.factor);
        const auto output = KokoroSynthesizer::adjustSamples(input, c.factor);
        EXPECT_NEAR(static_cast<double>(output.size()), c.expectedLength, 0.03 * c.expectedLength);
        // Can be compared exactly, because the candidates are whole steps of 10 and 440 is one of
        // them.
        EXPECT_EQ(dominantHertz(output), 440);
    }
    // Within 0.005 of normal speed the input comes back sample for sample.
    for (float unchanged : { 1.0f, 1.005f, 0.995f })
        EXPECT_EQ(KokoroSynthesizer::adjustSamples(input, unchanged), input) << unchanged;
    EXPECT_TRUE(KokoroSynthesizer::adjustSamples({}, 2.0f).empty());
}

TEST(AudioAssemblyTest, ASpeedRebuildsTheOutputFromTheChunks)
{
    KokoroSynthesizer::SynthesisResult result;
    result.chunks.resize(2);
    result.chunks[0].samples = tone(300, 24000);
    result.chunks[1].samples = tone(300, 12000);
    // Marker values that fit no real output, so it shows whether the diagnostics were left alone
    // or computed anew.
    result.diagnostics = KokoroSynthesizer::Diagnostics {}.updating(4, 44);
    const auto unchanged = KokoroSynthesizer::applySpeed(result, 1.005f);
    EXPECT_EQ(unchanged.chunks[0].samples.size(), 24000u);
    EXPECT_EQ(unchanged.diagnostics->audioSampleBytes, 4);
    const auto faster = KokoroSynthesizer::applySpeed(result, 2.0f);
    const auto total = faster.chunks[0].samples.size() + faster.chunks[1].samples.size();
    // 24000 + 12000 samples at double speed make 18000.
    EXPECT_NEAR(static_cast<double>(total), 18000, 600);
    // The chunks are put end to end here, without the 192 samples of overlap that assemble takes
    // off. As the input result has no audio of its own, all of it must come from the chunks.
    EXPECT_EQ(wavSamples(faster.audio).size(), total);
    EXPECT_EQ(faster.diagnostics->audioSampleBytes, 4 * static_cast<std::int64_t>(total));
    EXPECT_EQ(faster.diagnostics->outputWavBytes, static_cast<std::int64_t>(faster.audio.size()));
}

} // namespace
