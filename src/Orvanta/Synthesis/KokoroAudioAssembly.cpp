// Joining the chunk audio (crossfades, pauses), scaling it to full range,
// encoding it, and re-timing it to the speaking speed.
#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <sonic.h>

#include "Orvanta/Foundation/AudioWAV.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"

namespace orvanta {
namespace {

// The longest crossfade between two directly joined chunks: 8 ms.
constexpr size_t maximumCrossfadeSamples = 192;
constexpr float slowestSpeed = 0.1f;
constexpr float unchangedSpeedBand = 0.01f;

// Zero, negative and very small speeds become 0.1. NaN needs its own test because std::max
// compares with "less than", which is false for NaN, and would hand the NaN back.
float effectiveSpeed(float speed)
{
    return std::isnan(speed) ? slowestSpeed : std::max(speed, slowestSpeed);
}

// The band is open at both ends: 1.005 counts as unchanged, 1.02 does not.
bool keepsPace(float speed)
{
    return std::fabs(speed - 1.0f) < unchangedSpeedBand;
}

// Appends one chunk in one of two ways. After a positive pause, silence and then the whole chunk
// follow, with no crossfade. Otherwise the chunk's head is mixed into the tail already in the
// output, so the result is shorter than the sum: 1000 samples joined with 500 give 1308, because
// 192 overlap.
void appendChunk(std::vector<float>& output, const std::vector<float>& samples, int previousPauseMs)
{
    output.reserve(output.size() + samples.size());
    if (previousPauseMs > 0) {
        output.insert(output.end(), static_cast<size_t>(previousPauseMs) * TtsConstants::samplesPerMillisecond, 0.0f);
        output.insert(output.end(), samples.begin(), samples.end());
        return;
    }
    // The overlap can't be longer than either side. If one side is empty it is zero, and the chunk
    // is simply appended.
    const size_t blend = std::min({ maximumCrossfadeSamples, output.size(), samples.size() });
    const size_t start = output.size() - blend;
    for (size_t index = 0; index < blend; ++index) {
        // The ramp runs from exactly 0 to exactly 1 over the overlap. With a single sample the
        // divisor would be zero, so that case takes the new chunk's sample outright.
        const float ramp = blend == 1 ? 1.0f : static_cast<float>(index) * (1.0f / static_cast<float>(blend - 1));
        output[start + index] = output[start + index] * (1.0f - ramp) + samples[index] * ramp;
    }
    output.insert(output.end(), samples.begin() + static_cast<std::ptrdiff_t>(blend), samples.end());
}

// The peak is measured on the joined output, and the same divisor is applied to the chunks so that
// both stay at one level. With a peak of 0.5, a sample of 0.25 becomes 0.5; quiet audio is raised
// as well as loud audio lowered.
void normalise(std::vector<float>& output, std::vector<std::vector<float>>& chunks)
{
    float peak = 0;
    for (float sample : output)
        peak = std::max(peak, std::fabs(sample));
    // Pure silence has a peak of 0 and is left as it is, which avoids a division by zero.
    if (!(peak > 0))
        return;
    for (float& sample : output)
        sample /= peak;
    for (auto& chunk : chunks) {
        for (float& sample : chunk)
            sample /= peak;
    }
}

} // namespace

// Results and entries are matched by index, so entries must be in the same order and at least as
// many. The pause before chunk k comes from entry k - 1.
KokoroSynthesizer::SynthesisResult KokoroSynthesizer::assemble(
    std::vector<ChunkSynthesisResult> results, const std::vector<ChunkEntry>& entries)
{
    std::vector<float> output;
    std::vector<std::vector<float>> chunkSamples(results.size());
    double predictionTime = 0;
    std::int64_t totalFrames = 0;
    for (size_t k = 0; k < results.size(); ++k) {
        const auto& samples = results[k].samples;
        const auto frames = static_cast<std::int64_t>(samples.size()) / TtsConstants::kokoroFrameSamples;
        totalFrames += frames;
        logger().info(fmt::format("Chunk {} model prediction latency: {:.3f}s", k + 1, results[k].predictionTime));
        logger().info(fmt::format("Chunk {} duration: {:.3f}s ({} frames)", k + 1,
            static_cast<double>(samples.size()) / TtsConstants::audioSampleRate, frames));
        if (k == 0)
            output = samples;
        else
            appendChunk(output, samples, entries[k - 1].chunk.pauseAfterMs);
        // The samples are moved out only after they have been joined and measured, since the
        // reference above points at the same vector.
        chunkSamples[k] = std::move(results[k].samples);
        predictionTime += results[k].predictionTime;
    }
    // Reached with no results at all or with nothing but empty chunks; past this point there is at
    // least one sample.
    if (output.empty())
        throw TTSError::processingFailed("Synthesis produced no samples");
    normalise(output, chunkSamples);

    SynthesisResult result;
    result.audio = AudioWAV::data(output, TtsConstants::audioSampleRate);
    for (size_t k = 0; k < chunkSamples.size(); ++k) {
        const ChunkInfoTemplate& info = entries[k].info;
        result.chunks.push_back({ info.index, info.text, info.wordCount, info.words, info.atoms, info.pauseAfterMs,
            info.tokenCount, std::move(chunkSamples[k]), info.variant });
    }
    // The first size is that of the raw float samples, 4 bytes each; the second is that of the
    // encoded audio.
    result.diagnostics = Diagnostics {}.updating(
        4 * static_cast<std::int64_t>(output.size()), static_cast<std::int64_t>(result.audio.size()));
    logger().notice(fmt::format("Total model prediction time: {:.3f}s for {} chunk(s), {} total {}", predictionTime,
        results.size(), totalFrames, totalFrames == 1 ? "frame" : "frames"));
    return result;
}

// Each chunk is re-timed on its own, and the audio is then rebuilt by laying the re-timed chunks
// end to end. Audio, chunks and diagnostics therefore change together; within the unchanged band
// the result passes through untouched.
KokoroSynthesizer::SynthesisResult KokoroSynthesizer::applySpeed(SynthesisResult result, float voiceSpeed)
{
    const float speed = effectiveSpeed(voiceSpeed);
    if (keepsPace(speed))
        return result;
    std::vector<float> output;
    for (auto& chunk : result.chunks) {
        chunk.samples = adjustSamples(chunk.samples, speed);
        output.insert(output.end(), chunk.samples.begin(), chunk.samples.end());
    }
    result.audio = AudioWAV::data(output, TtsConstants::audioSampleRate);
    if (result.diagnostics)
        result.diagnostics = result.diagnostics->updating(
            4 * static_cast<std::int64_t>(output.size()), static_cast<std::int64_t>(result.audio.size()));
    return result;
}

// Changes the duration with the sonic library: a factor of 2 gives about half as many samples, and
// 0.1, the lowest in effect, about ten times as many. If no stream can be created, the samples
// come back unchanged.
std::vector<float> KokoroSynthesizer::adjustSamples(const std::vector<float>& samples, float factor)
{
    const float speed = effectiveSpeed(factor);
    if (keepsPace(speed) || samples.empty())
        return samples;
    const std::unique_ptr<std::remove_pointer_t<sonicStream>, decltype(&sonicDestroyStream)> stream(
        sonicCreateStream(TtsConstants::audioSampleRate, 1), &sonicDestroyStream);
    if (!stream)
        return samples;
    sonicSetSpeed(stream.get(), speed);
    std::vector<float> input = samples;
    std::vector<float> output;
    output.reserve(static_cast<size_t>(static_cast<float>(samples.size()) / speed) + 1024);
    std::vector<float> buffer(4096);
    const auto drain = [&] {
        for (int read;
             (read = sonicReadFloatFromStream(stream.get(), buffer.data(), static_cast<int>(buffer.size()))) > 0;)
            output.insert(output.end(), buffer.begin(), buffer.begin() + read);
    };
    // Feeding in blocks keeps each count well inside an int, and draining after each one keeps
    // sonic's output from piling up. 150000 samples go in as 65536, 65536 and 18928.
    constexpr size_t block = 1 << 16;
    for (size_t offset = 0; offset < input.size(); offset += block) {
        const auto count = static_cast<int>(std::min(block, input.size() - offset));
        sonicWriteFloatToStream(stream.get(), input.data() + offset, count);
        drain();
    }
    // Sonic holds back input until it has enough to work on. The flush forces out that rest, and
    // without it and the last drain the end of the speech would be missing.
    sonicFlushStream(stream.get());
    drain();
    return output;
}

} // namespace orvanta
