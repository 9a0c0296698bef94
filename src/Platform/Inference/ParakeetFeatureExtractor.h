// The log-mel front end of the Parakeet encoder, written out plainly: 16 kHz
// samples become 128 normalised log-mel bands, one frame per 10 ms.
//
//   pre-emphasis 0.97 -> 256 zeros each side -> frames of 512 every 160
//   samples, a symmetric Hann of 400 centred in each -> power spectrum of 257
//   bins -> 128 Slaney mel filters (0 to 8000 Hz, area-normalised) ->
//   ln(x + 2^-24) -> per band over the valid frames: (x - mean) / (std + 1e-5)
//
// Only the samples given are read, and only floor(N / 160) frames come out,
// so padding after the audio never enters the normalisation. Not thread-safe:
// one extractor serves one call at a time (it keeps its scratch buffers).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Inference/RealFourierTransform.h"

namespace platform {

class ParakeetFeatureExtractor {
public:
    static constexpr int melBands = 128;
    static constexpr int hopLength = 160; // samples
    static constexpr int windowLength = 400; // samples
    static constexpr int fftLength = 512; // samples
    static constexpr int spectrumBins = fftLength / 2 + 1;
    static constexpr int sideZeros = fftLength / 2;
    static constexpr double preemphasis = 0.97;
    static constexpr double sampleRate = 16000.0;

    ParakeetFeatureExtractor();

    // The number of frames that N samples give.
    static std::int64_t frameCount(std::int64_t samples) { return samples / hopLength; }

    // Writes frameCount(samples.size()) frames, band-major: output[band * frames
    // + frame]. output must hold melBands * frames floats. Samples that are not
    // finite are read as silence.
    void extract(std::span<const float> samples, std::span<float> output);

    // The mel filter bank, [melBands][spectrumBins], for tests and references.
    const std::vector<double>& filterBank() const { return m_filterBank; }
    const std::vector<double>& window() const { return m_window; }

private:
    struct FilterSpan {
        int firstBin;
        int lastBin; // inclusive
    };

    void computeLogMel(const std::vector<double>& padded, std::int64_t frame, double* bands);
    static void normalise(std::vector<double>& logMel, std::int64_t frames, std::span<float> output);

    std::vector<double> m_window; // fftLength, the Hann of 400 centred
    std::vector<double> m_filterBank; // melBands * spectrumBins
    std::vector<FilterSpan> m_spans;
    RealFourierTransform m_transform { fftLength };
    std::vector<double> m_frame;
    std::vector<double> m_power;
    std::vector<double> m_padded; // the pre-emphasised samples with the zeros of both sides
    std::vector<double> m_logMel; // frames * melBands, frame-major
};

// Slaney's mel scale (linear below 1 kHz, logarithmic above).
double hertzToMel(double hertz);
double melToHertz(double mel);

} // namespace platform
