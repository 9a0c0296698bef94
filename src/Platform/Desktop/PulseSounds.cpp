/*
 * Turns the name of a feedback sound into a file of the sound theme and plays it to its end on a
 * worker thread. play() tells the caller at once whether the name and its file exist; decoding,
 * connecting to the sound server and the blocking playback follow on the pool's thread, where
 * failures reach only the log. The finished handler runs on that thread too, whether or not the
 * sound could be played.
 */
#include "Platform/Desktop/PulseSounds.h"

#include "Platform/Base/Logger.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Names match exactly, case included: "Glass" leads to "complete" and so to complete.oga, while
// "glass" finds nothing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> themeSounds { {
    { "Purr", "device-added" },
    { "Pop", "device-removed" },
    { "Glass", "complete" },
    { "Basso", "dialog-warning" },
    { "beep", "bell" },
} };

const Logger logger("com.tessivar.core", "Sounds");

struct DecodedSound {
    pa_sample_spec sampleFormat {};
    std::vector<float> samples;
};

std::optional<DecodedSound> decode(const std::filesystem::path& file)
{
    // libsndfile wants the format field zeroed before it opens a file for reading.
    SF_INFO info {};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sound(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    if (!sound) {
        logger.notice("Cannot read " + file.string() + ": " + sf_strerror(nullptr));
        return std::nullopt;
    }
    DecodedSound decoded;
    decoded.sampleFormat
        = { PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(info.samplerate), static_cast<uint8_t>(info.channels) };
    // A frame holds one sample per channel: 22050 stereo frames need 44100 floats.
    decoded.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(sound.get(), decoded.samples.data(), info.frames);
    // Cut to the frames really read, or a short read would leave zeros to be played as silence.
    decoded.samples.resize(static_cast<size_t>(read) * info.channels);
    return decoded;
}

} // namespace

PulseSounds::PulseSounds(std::filesystem::path themeFolder)
    : m_themeFolder(std::move(themeFolder))
{
    m_player.setMaxThreadCount(1);
}

PulseSounds::~PulseSounds()
{
    m_player.waitForDone();
}

std::optional<std::string_view> PulseSounds::themeSoundOf(std::string_view name)
{
    for (const auto& [productName, themeName] : themeSounds) {
        if (productName == name)
            return themeName;
    }
    return std::nullopt;
}

Outcome<DesktopError> PulseSounds::play(std::string_view name, FinishedHandler onFinished)
{
    const auto themeName = themeSoundOf(name);
    if (!themeName)
        return DesktopError(DesktopError::Kind::noSuchSound, "No sound is named \"" + std::string(name) + "\"");
    std::filesystem::path file = m_themeFolder / (std::string(*themeName) + ".oga");
    // With an error code the check does not throw: a path that cannot be examined counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return DesktopError(DesktopError::Kind::noSuchSound, "The sound file " + file.string() + " is missing");
    // The job owns its path and handler, so it outlives this call without referring to the
    // caller's data.
    m_player.start([file = std::move(file), onFinished = std::move(onFinished)] {
        playFile(file);
        if (onFinished)
            onFinished();
    });
    return {};
}

void PulseSounds::playFile(const std::filesystem::path& file)
{
    const auto sound = decode(file);
    if (!sound || sound->samples.empty())
        return;
    int error = 0;
    std::unique_ptr<pa_simple, void (*)(pa_simple*)> stream(
        pa_simple_new(nullptr, "Tessivar", PA_STREAM_PLAYBACK, nullptr, "Feedback", &sound->sampleFormat, nullptr,
            nullptr, &error),
        pa_simple_free);
    if (!stream) {
        logger.notice(std::string("No sound server: ") + pa_strerror(error));
        return;
    }
    // Writing returns once the samples are handed over; without the drain, freeing the stream
    // could cut off the end. The length is in bytes: 44100 floats are 176400. A failed write skips
    // the drain, so its own error is logged.
    if (pa_simple_write(stream.get(), sound->samples.data(), sound->samples.size() * sizeof(float), &error) < 0
        || pa_simple_drain(stream.get(), &error) < 0)
        logger.notice(std::string("Playing ") + file.filename().string() + " failed: " + pa_strerror(error));
}

} // namespace platform
