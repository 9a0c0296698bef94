/*
 * Times the conversion of interleaved stereo speech to 16 kHz mono, once from 44.1 kHz and once
 * from 48 kHz. A recording is read and mixed to one channel, then brought to the source rate and
 * doubled into two channels, all before the clock starts. The result is fed block by block to a
 * single resampler, twenty times over, and the mean time is set against the length of the audio.
 */
#include "bench/ResampleBenchmark.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>

#include "Platform/Base/AudioFile.h"
#include "Platform/Base/Resampler.h"

namespace bench {
namespace {

constexpr const char* defaultSpeech
    = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav";
constexpr std::size_t tapFrames = 1024;
constexpr int repetitions = 20;

// The mono speech at sourceRate, the same in both channels, as a microphone would give it.
std::vector<float> stereoCopy(const std::vector<float>& mono, double monoRate, double sourceRate)
{
    const auto resampled = platform::Resampler::convert(mono, monoRate, sourceRate, 1);
    std::vector<float> stereo;
    stereo.reserve(resampled.size() * 2);
    for (const float sample : resampled)
        stereo.insert(stereo.end(), { sample, sample });
    return stereo;
}

double secondsToConvert(const std::vector<float>& stereo, double sourceRate)
{
    platform::Resampler resampler(sourceRate, 16000, 2);
    std::vector<float> output;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < repetitions; ++round) {
        output.clear();
        // Offsets count floats, two to a frame, so a full block is 2048 values. The last one may
        // be shorter: 5000 values go in as 2048, 2048 and 904, still whole frames because the
        // total is even.
        for (std::size_t offset = 0; offset < stereo.size(); offset += tapFrames * 2) {
            const auto count = std::min(tapFrames * 2, stereo.size() - offset);
            resampler.process(std::span(stereo).subspan(offset, count), output);
        }
        resampler.finish(output);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repetitions;
}

} // namespace

int runResampleBenchmark(int argc, char** argv)
{
    try {
        platform::AudioFile file(argc > 0 ? argv[0] : defaultSpeech);
        // The rate is the same on both sides, so this call just turns the file's channels into
        // one.
        const auto mono
            = platform::Resampler::convert(file.readInterleavedFrames(std::numeric_limits<std::uint32_t>::max()),
                file.format().sampleRate, file.format().sampleRate, file.format().channelCount);
        const double audioSeconds = static_cast<double>(mono.size()) / file.format().sampleRate;
        for (const double sourceRate : { 44100.0, 48000.0 }) {
            const double seconds = secondsToConvert(stereoCopy(mono, file.format().sampleRate, sourceRate), sourceRate);
            std::printf("{\"benchmark\":\"resample\",\"source_rate\":%.0f,\"channels\":2,\"block_frames\":%zu,"
                        "\"audio_seconds\":%.3f,\"seconds\":%.6f,\"times_realtime\":%.1f}\n",
                sourceRate, tapFrames, audioSeconds, seconds, audioSeconds / seconds);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "resample: %s\n", error.what());
        return 1;
    }
}

} // namespace bench
