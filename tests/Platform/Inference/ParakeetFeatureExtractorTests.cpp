// The log-mel front end against a plain double-precision reference on real
// speech, and its independence from whatever follows the audio.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Platform/Inference/ParakeetFeatureExtractor.h"
#include "Platform/Inference/ParakeetPreprocessorAdapter.h"

namespace platform {
namespace {

// Gives an empty vector when the recording cannot be opened, so a test has to check the size
// before it uses the samples.
std::vector<float> realSpeech()
{
    SF_INFO info {};
    SNDFILE* file = sf_open(
        "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav", SFM_READ, &info);
    if (file == nullptr)
        return {};
    // One float per frame is room enough only for a mono recording, since sf_readf_float writes
    // frames times channels values.
    std::vector<float> samples(static_cast<size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// The table written out with a naive DFT and nothing shared with the extractor.
std::vector<double> reference(const std::vector<float>& x)
{
    const auto n = static_cast<std::int64_t>(x.size());
    // Hop of 160 samples with the remainder dropped: 32000 samples give 200 frames.
    const auto frames = n / 160;
    std::vector<double> y(x.size());
    for (std::int64_t i = 0; i < n; ++i)
        y[i] = i == 0 ? x[0] : x[i] - 0.97 * x[i - 1];
    // The mel weights are read from the extractor, so the comparison covers framing, window,
    // transform, logarithm and normalisation, but not the bank's own values.
    ParakeetFeatureExtractor filters;
    const auto& bank = filters.filterBank();
    std::vector<double> logMel(static_cast<size_t>(frames) * 128);
    for (std::int64_t f = 0; f < frames; ++f) {
        std::vector<double> power(257);
        for (int k = 0; k < 257; ++k) {
            double re = 0, im = 0;
            for (int j = 0; j < 400; ++j) {
                // Frame f is centred on sample f * 160. Frame 0 covers indices -200 to 199, and
                // the half before the signal counts as zero, as does whatever lies past its end.
                const auto index = f * 160 - 200 + j;
                const double sample = index >= 0 && index < n ? y[index] : 0.0;
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / 399.0);
                // The 400 windowed samples sit in the middle of 512 points, with 56 zeros on
                // either side. The shift turns only the phase, so the power below does not depend
                // on it.
                const double angle = -2 * std::numbers::pi * k * (j + 56) / 512.0;
                re += sample * w * std::cos(angle);
                im += sample * w * std::sin(angle);
            }
            power[k] = re * re + im * im;
        }
        for (int m = 0; m < 128; ++m) {
            double energy = 0;
            for (int k = 0; k < 257; ++k)
                energy += bank[m * 257 + k] * power[k];
            // The small offset keeps the logarithm finite when a band has no energy.
            logMel[f * 128 + m] = std::log(energy + std::pow(2.0, -24));
        }
    }
    std::vector<double> out(logMel.size());
    for (int m = 0; m < 128; ++m) {
        double mean = 0, variance = 0;
        for (std::int64_t f = 0; f < frames; ++f)
            mean += logMel[f * 128 + m] / frames;
        // Dividing by frames - 1 gives the sample variance, so at least two frames are needed.
        for (std::int64_t f = 0; f < frames; ++f)
            variance += std::pow(logMel[f * 128 + m] - mean, 2) / (frames - 1);
        // The layout turns here from frame by frame to band by band: with 200 frames, band 1
        // starts at index 200. The 1e-5 keeps a constant band from dividing by zero.
        for (std::int64_t f = 0; f < frames; ++f)
            out[m * frames + f] = (logMel[f * 128 + m] - mean) / (std::sqrt(variance) + 1e-5);
    }
    return out;
}

TEST(ParakeetFeatureExtractor, AgreesWithThePlainReferenceOnRealSpeech)
{
    auto speech = realSpeech();
    ASSERT_FALSE(speech.empty()) << "pocketsphinx-testdata is not installed";
    speech.resize(32000); // two seconds keep the naive transform quick
    const auto expected = reference(speech);
    ParakeetFeatureExtractor extractor;
    std::vector<float> actual(expected.size());
    extractor.extract(speech, actual);
    double worst = 0;
    for (size_t index = 0; index < expected.size(); ++index)
        worst = std::max(worst, std::abs(expected[index] - actual[index]));
    EXPECT_LT(worst, 1e-4);
}

TEST(ParakeetFeatureExtractor, IgnoresThePaddingAfterTheAudioLength)
{
    const auto speech = realSpeech();
    ASSERT_GE(speech.size(), 48000u);
    ParakeetPreprocessorAdapter preprocessor;
    // Only the samples from 48000 onwards depend on the padding. The factor (index % 7) - 3 runs
    // from -3 to 3, so a padding of 0.3 swings between about -0.9 and 0.9, loud enough to show if
    // it leaked into a frame or into the normalisation.
    const auto melFor = [&](float padding) {
        auto signal = MultiArray::zeros(ArrayDataType::float32, { 1, 240000 });
        for (std::int64_t index = 0; index < 240000; ++index)
            signal.setValue(index, index < 48000 ? speech[static_cast<size_t>(index)] : padding * ((index % 7) - 3));
        auto length = MultiArray::zeros(ArrayDataType::int32, { 1 });
        length.setValue(0, 48000);
        DictionaryFeatureProvider input({ { "audio_signal", signal }, { "audio_length", length } });
        const auto output = preprocessor.predict(input, {}, {});
        // 48000 samples at a hop of 160 make 300 frames, whatever the 240000-sample buffer holds.
        EXPECT_EQ(output.array("mel_length")->value(0), 300);
        return output.array("mel")->toFloats();
    };
    const auto withZeros = melFor(0.0f);
    EXPECT_EQ(withZeros.size(), 300u * 128u);
    // Exact equality is meant: padding must not change even the last bit of a feature.
    EXPECT_EQ(withZeros, melFor(0.3f));
    for (float value : withZeros)
        ASSERT_TRUE(std::isfinite(value));
}

} // namespace
} // namespace platform
