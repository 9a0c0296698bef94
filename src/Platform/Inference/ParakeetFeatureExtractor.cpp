/*
 * Turns samples into a band-major table of normalised log-mel values. The constructor builds the
 * window and the filter bank once and notes which bins carry weight in each band. extract pads and
 * pre-emphasises the signal, and computeLogMel then fills one row per frame. normalise comes last
 * because it needs the mean and spread of every row before it can write the first output.
 */
#include "Platform/Inference/ParakeetFeatureExtractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr double minimumLogHertz = 1000.0;
constexpr double hertzPerMel = 200.0 / 3.0;
// Comes to 15, from 1000 / (200 / 3): the mel value at which the linear and logarithmic parts
// meet.
constexpr double minimumLogMel = minimumLogHertz / hertzPerMel;
// Every 27 mels above that point multiply the frequency by 6.4, so mel 42 is 6400 Hz.
const double logStep = std::log(6.4) / 27.0;
constexpr double logGuard = 5.9604644775390625e-08; // 2^-24
constexpr double normalisationGuard = 1e-5;
constexpr double maximumFrequency = 8000.0;

std::vector<double> centredHann()
{
    std::vector<double> window(ParakeetFeatureExtractor::fftLength, 0.0);
    // (512 - 400) / 2 leaves 56 zeros on each side, so the window covers indices 56 to 455.
    const int offset = (ParakeetFeatureExtractor::fftLength - ParakeetFeatureExtractor::windowLength) / 2;
    // Dividing by 399 makes the window symmetric, with zero at both its first and its last sample.
    const double denominator = ParakeetFeatureExtractor::windowLength - 1;
    for (int index = 0; index < ParakeetFeatureExtractor::windowLength; ++index)
        window[offset + index] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * index / denominator);
    return window;
}

std::vector<double> slaneyFilterBank()
{
    constexpr int bands = ParakeetFeatureExtractor::melBands;
    constexpr int bins = ParakeetFeatureExtractor::spectrumBins;
    std::vector<double> edges(bands + 2);
    const double top = hertzToMel(maximumFrequency);
    // 128 bands need 130 edges, evenly spaced in mel. Band b rises from edge b, peaks at b + 1 and
    // ends at b + 2, so neighbours overlap.
    for (int index = 0; index < bands + 2; ++index)
        edges[index] = melToHertz(top * index / (bands + 1));
    std::vector<double> bank(static_cast<size_t>(bands) * bins, 0.0);
    for (int band = 0; band < bands; ++band) {
        const double lowerWidth = edges[band + 1] - edges[band];
        const double upperWidth = edges[band + 2] - edges[band + 1];
        // A triangle of this height has area 1 over its width in hertz, so the wide upper bands
        // don't weigh more just for being wide.
        const double area = 2.0 / (edges[band + 2] - edges[band]);
        for (int bin = 0; bin < bins; ++bin) {
            // Bins lie 8000 / 256 = 31.25 Hz apart, and bin 256 falls on 8000 Hz.
            const double frequency = ParakeetFeatureExtractor::sampleRate / 2.0 * bin / (bins - 1);
            const double rising = (frequency - edges[band]) / lowerWidth;
            const double falling = (edges[band + 2] - frequency) / upperWidth;
            // The lower of the two slopes traces the triangle; outside it one slope is negative
            // and the weight becomes 0.
            bank[band * bins + bin] = std::max(0.0, std::min(rising, falling)) * area;
        }
    }
    return bank;
}

// A sample that is not a number carries no sound: it is read as silence
// rather than as a click that the network would hear.
float readable(float sample)
{
    return std::isfinite(sample) ? sample : 0.0f;
}

} // namespace

// 500 Hz gives 7.5. 1000 Hz takes the logarithmic branch and gives 15, just where the linear one
// would arrive.
double hertzToMel(double hertz)
{
    if (hertz < minimumLogHertz)
        return hertz / hertzPerMel;
    return minimumLogMel + std::log(hertz / minimumLogHertz) / logStep;
}

double melToHertz(double mel)
{
    if (mel < minimumLogMel)
        return mel * hertzPerMel;
    return minimumLogHertz * std::exp(logStep * (mel - minimumLogMel));
}

ParakeetFeatureExtractor::ParakeetFeatureExtractor()
    : m_window(centredHann())
    , m_filterBank(slaneyFilterBank())
    , m_frame(fftLength)
    , m_power(spectrumBins)
{
    for (int band = 0; band < melBands; ++band) {
        const double* row = &m_filterBank[static_cast<size_t>(band) * spectrumBins];
        // Starts empty, with the first bin above the last, so a band without any weight adds no
        // energy in computeLogMel.
        FilterSpan span { spectrumBins, -1 };
        for (int bin = 0; bin < spectrumBins; ++bin) {
            if (row[bin] > 0) {
                span.firstBin = std::min(span.firstBin, bin);
                span.lastBin = bin;
            }
        }
        m_spans.push_back(span);
    }
}

void ParakeetFeatureExtractor::extract(std::span<const float> samples, std::span<float> output)
{
    // Fewer than 160 samples give no frame: output stays untouched, and normalise never divides by
    // zero frames.
    const auto frames = frameCount(static_cast<std::int64_t>(samples.size()));
    if (frames == 0)
        return;
    // The pre-emphasised signal with the zeros of both sides, in scratch
    // that one call after another reuses.
    auto& padded = m_padded;
    // assign rather than resize, because scratch from an earlier call must be zeroed again on both
    // sides.
    padded.assign(samples.size() + 2 * static_cast<size_t>(sideZeros), 0.0);
    double previous = 0.0;
    for (size_t index = 0; index < samples.size(); ++index) {
        const double sample = readable(samples[index]);
        // previous is the raw sample, not the emphasised one: 1.0, 1.0 becomes 1.0, 0.03. The
        // first sample has no predecessor and passes unchanged.
        padded[sideZeros + index] = index == 0 ? sample : sample - preemphasis * previous;
        previous = sample;
    }
    auto& logMel = m_logMel;
    logMel.resize(static_cast<size_t>(frames) * melBands);
    for (std::int64_t frame = 0; frame < frames; ++frame)
        computeLogMel(padded, frame, &logMel[static_cast<size_t>(frame) * melBands]);
    normalise(logMel, frames, output);
}

void ParakeetFeatureExtractor::computeLogMel(const std::vector<double>& padded, std::int64_t frame, double* bands)
{
    // The last frame ends at most at N + 352, inside the N + 512 padded values, since frames * 160
    // never exceeds N.
    const double* start = padded.data() + frame * hopLength;
    for (int index = 0; index < fftLength; ++index)
        m_frame[index] = start[index] * m_window[index];
    m_transform.powerSpectrum(m_frame, m_power);
    for (int band = 0; band < melBands; ++band) {
        const double* row = &m_filterBank[static_cast<size_t>(band) * spectrumBins];
        double energy = 0.0;
        for (int bin = m_spans[band].firstBin; bin <= m_spans[band].lastBin; ++bin)
            energy += row[bin] * m_power[bin];
        // The guard keeps silence finite: zero energy gives about -16.64.
        bands[band] = std::log(energy + logGuard);
    }
}

void ParakeetFeatureExtractor::normalise(std::vector<double>& logMel, std::int64_t frames, std::span<float> output)
{
    // Frame by frame, so that every pass reads the frame-major table in order.
    std::array<double, melBands> mean {};
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const double* bands = &logMel[static_cast<size_t>(frame) * melBands];
        for (int band = 0; band < melBands; ++band)
            mean[band] += bands[band];
    }
    for (auto& value : mean)
        value /= static_cast<double>(frames);
    std::array<double, melBands> squares {};
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const double* bands = &logMel[static_cast<size_t>(frame) * melBands];
        for (int band = 0; band < melBands; ++band) {
            const double deviation = bands[band] - mean[band];
            squares[band] += deviation * deviation;
        }
    }
    // One frame has no spread; it normalises to zero rather than to NaN.
    std::array<double, melBands> scale {};
    for (int band = 0; band < melBands; ++band) {
        // Divides by frames - 1, the sample deviation. A band that never changes has zero
        // deviation, and the guard below keeps its scale finite.
        const double deviation = frames > 1 ? std::sqrt(squares[band] / static_cast<double>(frames - 1)) : 0.0;
        scale[band] = 1.0 / (deviation + normalisationGuard);
    }
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const double* bands = &logMel[static_cast<size_t>(frame) * melBands];
        // Transposes while writing: with 100 frames, band 2 of frame 5 goes from logMel[642] to
        // output[205].
        for (int band = 0; band < melBands; ++band)
            output[static_cast<size_t>(band) * frames + frame]
                = static_cast<float>((bands[band] - mean[band]) * scale[band]);
    }
}

} // namespace platform
