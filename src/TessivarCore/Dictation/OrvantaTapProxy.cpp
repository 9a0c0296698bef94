/*
 * Takes each microphone block along a fixed path: count it, average its channels to mono, convert
 * it to the output rate, log it and pass the result to the handler. The converter made in the
 * constructor keeps state between blocks, so blocks must arrive in order. finish() empties it once
 * at the end, and from then on m_finished turns later blocks away.
 */
#include "TessivarCore/Dictation/OrvantaTapProxy.h"

#include "TessivarCore/CoreLog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tessivar {
namespace {

constexpr int loggedFirstTaps = 10;
constexpr int logEveryTaps = 10;

const platform::Logger logger = coreLogger("OrvantaTapProxy");

std::string rate(int sampleRate)
{
    return std::to_string(sampleRate) + ".0Hz";
}

} // namespace

OrvantaTapProxy::OrvantaTapProxy(
    platform::MicrophoneFormat inputFormat, const SampleConverterFactory& makeConverter, SamplesHandler onSamples)
    : m_inputFormat(inputFormat)
    , m_onSamples(std::move(onSamples))
{
    // The converter is asked for one channel because mixDown() runs before it. A rate or channel
    // count of zero or less skips the factory and ends in the throw below, so a constructed proxy
    // has a converter and a channel count that can be divided by.
    if (inputFormat.sampleRate > 0 && inputFormat.channels > 0)
        m_converter = makeConverter(inputFormat.sampleRate, outputSampleRate, 1);
    if (!m_converter) {
        logger.info("[OrvantaTapProxy] Failed to create audio converter from " + rate(inputFormat.sampleRate) + " to "
            + rate(outputSampleRate));
        throw std::runtime_error("No converter for the microphone's format");
    }
    logger.info(
        "[OrvantaTapProxy] Initialized - converting " + rate(inputFormat.sampleRate) + " to " + rate(outputSampleRate));
}

void OrvantaTapProxy::handleTap(std::span<const float> interleaved)
{
    if (m_finished)
        return;
    ++m_tapCount;
    const size_t frames = interleaved.size() / static_cast<size_t>(m_inputFormat.channels);
    std::vector<float> samples = m_converter->process(mixDown(interleaved));
    // Must come before the move below, which gives the samples away.
    logTap(frames, samples);
    // A converter may hold a whole block back while it fills its filter; nothing is lost.
    if (!samples.empty())
        m_onSamples(std::move(samples));
}

void OrvantaTapProxy::finish()
{
    if (m_finished)
        return;
    // Set before the converter is emptied, so the tail goes out at most once.
    m_finished = true;
    std::vector<float> tail = m_converter->finish();
    if (!tail.empty())
        m_onSamples(std::move(tail));
}

// Averages the channels of each frame: in stereo, 0.2, 0.4, -0.6, 0.2 becomes 0.3, -0.2. Values
// after the last whole frame are left out, so five stereo values give two frames.
std::vector<float> OrvantaTapProxy::mixDown(std::span<const float> interleaved) const
{
    const auto channels = static_cast<size_t>(m_inputFormat.channels);
    if (channels == 1)
        return { interleaved.begin(), interleaved.end() };
    std::vector<float> mono(interleaved.size() / channels);
    for (size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0;
        for (size_t channel = 0; channel < channels; ++channel)
            sum += interleaved[frame * channels + channel];
        mono[frame] = sum / static_cast<float>(channels);
    }
    return mono;
}

void OrvantaTapProxy::logTap(size_t frames, const std::vector<float>& samples) const
{
    // Taps 1 to 10 are logged, then 20, 30 and so on.
    if (m_tapCount > loggedFirstTaps && m_tapCount % logEveryTaps != 0)
        return;
    const std::string tap = "[OrvantaTapProxy] Tap #" + std::to_string(m_tapCount) + ": ";
    logger.info(tap + "buffer frameLength=" + std::to_string(frames) + ", format="
        + std::to_string(m_inputFormat.channels) + " ch, " + rate(m_inputFormat.sampleRate) + ", Float32");
    float peak = 0;
    // For 0.6, -0.8, 0, 0 the peak is 0.8, the squares add up to 1.0 and the RMS is 0.5.
    double squares = 0;
    for (float sample : samples) {
        peak = std::max(peak, std::abs(sample));
        squares += static_cast<double>(sample) * sample;
    }
    const double rms = samples.empty() ? 0 : std::sqrt(squares / static_cast<double>(samples.size()));
    logger.info(tap + std::to_string(samples.size()) + " samples, max amplitude: " + std::to_string(peak)
        + ", RMS: " + std::to_string(rms));
}

} // namespace tessivar
