/*
 * Decodes an audio file with libsndfile, averages its channels into one and, unless the rate
 * already fits, resamples the whole signal in a single soxr call. Everything is held in memory at
 * once.
 */
#include "Orvanta/Recognition/AudioFileSamples.h"

#include <memory>

#include <sndfile.h>
#include <soxr.h>

#include "Platform/Base/FileError.h"

namespace orvanta {
namespace {

constexpr double targetRate = 16000.0;

std::vector<float> downmixed(SNDFILE* file, const SF_INFO& info)
{
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const auto read = sf_readf_float(file, interleaved.data(), info.frames);
    // Sized by the frames really read, which can be fewer than the header promised; a negative
    // count becomes zero.
    std::vector<float> mono(static_cast<size_t>(std::max<sf_count_t>(read, 0)));
    for (size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0;
        for (int channel = 0; channel < info.channels; ++channel)
            sum += interleaved[frame * static_cast<size_t>(info.channels) + static_cast<size_t>(channel)];
        // Averaging keeps the level in range: stereo 0.5 and 0.1 give 0.3, not 0.6.
        mono[frame] = sum / static_cast<float>(info.channels);
    }
    return mono;
}

}  // namespace

std::vector<float> readAudioFileSamples(const std::filesystem::path& path)
{
    // libsndfile expects the format field to be zero when it opens a file for reading.
    SF_INFO info {};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
    if (!file)
        throw platform::FileError(platform::FileError::Kind::readCorruptFile, path,
                                  "The audio file " + path.string() + " cannot be read: " + sf_strerror(nullptr));
    auto mono = downmixed(file.get(), info);
    if (info.samplerate == static_cast<int>(targetRate) || mono.empty())
        return mono;
    // One second at 44100 Hz needs 16000 samples and gets 16016; the spare 16 leave room for
    // rounding, and the resize below drops what was not filled.
    std::vector<float> resampled(static_cast<size_t>(static_cast<double>(mono.size()) * targetRate / info.samplerate) + 16);
    size_t produced = 0;
    const auto quality = soxr_quality_spec(SOXR_HQ, 0);
    const auto error = soxr_oneshot(info.samplerate, targetRate, 1, mono.data(), mono.size(), nullptr,
                                    resampled.data(), resampled.size(), &produced, nullptr, &quality, nullptr);
    // soxr reports errors as text, and null means success.
    if (error != nullptr)
        throw platform::FileError(platform::FileError::Kind::readFailed, path,
                                  "The audio file " + path.string() + " cannot be resampled: " + error);
    resampled.resize(produced);
    return resampled;
}

}  // namespace orvanta
