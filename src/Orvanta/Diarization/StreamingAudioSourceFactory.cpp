/*
 * Turns an audio file into a mapped file of mono float samples in a single pass.
 * makeDiskBackedSource opens the input, creates the temporary raw file and builds the resampler,
 * then hands all three to StreamConversion, whose loop reads, resamples and appends block by
 * block. Only after that is the raw file closed, mapped and passed to the returned source.
 * Failures are translated at the step where they occur, so the message tells whether creating,
 * reading or converting went wrong; what remains is wrapped at the end.
 */
#include "Orvanta/Diarization/StreamingAudioSourceFactory.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Diarization/StreamingAudioError.h"
#include "Platform/Base/AudioFile.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/FileError.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/PrivateTemporaryFile.h"
#include "Platform/Base/Resampler.h"

namespace orvanta {
namespace {

// A rate as the log lines give it: 44100.0, 22050.5.
std::string rateText(double rate)
{
    return rate == std::floor(rate) ? fmt::format("{:.1f}", rate) : fmt::format("{}", rate);
}

std::string randomUuid()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (auto& value : bytes)
        value = static_cast<unsigned char>(byte(device));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::string text;
    for (int index = 0; index < 16; ++index) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 groups of hexadecimal
        // digits.
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text += '-';
        text += fmt::format("{:02X}", bytes[index]);
    }
    return text;
}

// frames is the number of floats to allocate, reportedFrames the number that the error names. They
// differ for input with several channels and for an output raised to its minimum size.
std::vector<float> allocateBlock(std::string_view kind, std::int64_t frames, std::int64_t reportedFrames)
{
    try {
        return std::vector<float>(static_cast<std::size_t>(frames));
    } catch (const std::bad_alloc&) {
        throw StreamingAudioError::failedToAllocateBuffer(kind, reportedFrames);
    }
}

// One conversion run: the file's blocks through the resampler into the raw file.
class StreamConversion {
public:
    StreamConversion(platform::AudioFile& audio, platform::Resampler& resampler, platform::PrivateTemporaryFile& raw)
        : m_audio(audio)
        , m_resampler(resampler)
        , m_raw(raw)
    {
    }

    std::int64_t run(double targetRate, const std::stop_token& stopToken)
    {
        const auto& format = m_audio.format();
        auto input = allocateBlock("Input", StreamingAudioSourceFactory::inputBlockFrames * format.channelCount,
            StreamingAudioSourceFactory::inputBlockFrames);
        // From 192000 Hz to 8000 Hz the capacity is 683 frames, so the buffer gets the minimum of
        // 1024, while an allocation error still names 683.
        const auto capacity = StreamingAudioSourceFactory::outputCapacity(format.sampleRate, targetRate);
        auto output
            = allocateBlock("Output", std::max(capacity, StreamingAudioSourceFactory::minimumOutputFrames), capacity);
        // A read of zero frames ends the loop. A stop request is noticed once per block, after the
        // read and before the conversion.
        while (const auto frames = readBlock(input)) {
            if (stopToken.stop_requested())
                throw OfflineDiarizationError::cancelled();
            // The vector was given a size only to obtain its memory; clearing empties it and keeps
            // that capacity for the block.
            output.clear();
            convert([&] { m_resampler.process({ input.data(), frames * format.channelCount }, output); });
            write(output);
        }
        // The resampler can still hold samples after the last block. Without this step the end of
        // the recording would be lost.
        output.clear();
        convert([&] { m_resampler.finish(output); });
        write(output);
        return m_written;
    }

private:
    std::size_t readBlock(std::vector<float>& input)
    {
        try {
            return m_audio.readFrames(input);
        } catch (const platform::FileError& error) {
            throw StreamingAudioError::processingFailed(fmt::format("Failed while reading audio: {}", error.what()));
        }
    }

    // Runs one resampler step and turns a standard exception from it into a processing error that
    // names the conversion.
    template <typename Step> void convert(Step step)
    {
        try {
            step();
        } catch (const std::exception& error) {
            throw StreamingAudioError::processingFailed(fmt::format("Audio conversion failed: {}", error.what()));
        }
    }

    void write(const std::vector<float>& samples)
    {
        // The samples go out as their bytes in memory, with no header, so the raw file can be
        // mapped as floats directly.
        m_raw.append(std::as_bytes(std::span(samples)));
        m_written += static_cast<std::int64_t>(samples.size());
    }

    platform::AudioFile& m_audio;
    platform::Resampler& m_resampler;
    platform::PrivateTemporaryFile& m_raw;
    std::int64_t m_written = 0;
};

platform::Resampler makeConverter(const platform::AudioFile& audio, double targetRate)
{
    const auto& format = audio.format();
    try {
        return platform::Resampler(format.sampleRate, targetRate, format.channelCount);
    } catch (const std::exception&) {
        throw StreamingAudioError::processingFailed(
            fmt::format("Unsupported audio format {} Hz, {} channels; failed to create converter",
                rateText(format.sampleRate), format.channelCount));
    }
}

} // namespace

std::int64_t StreamingAudioSourceFactory::outputCapacity(double inputRate, double targetRate)
{
    // From 48000 Hz to 16000 Hz this is 5461.33, rounded up to 5462.
    return static_cast<std::int64_t>(std::ceil(targetRate * static_cast<double>(inputBlockFrames) / inputRate));
}

std::filesystem::path StreamingAudioSourceFactory::makeTemporaryURL()
{
    // A temporary folder that is missing is reported when the file cannot be made in it.
    std::error_code missing;
    auto folder = std::filesystem::temp_directory_path(missing);
    if (missing) {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* variable = std::getenv("TMPDIR");
        folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    }
    return folder / ("orvanta-streaming-" + randomUuid() + ".raw");
}

StreamingAudioSourceFactory::Result StreamingAudioSourceFactory::makeDiskBackedSource(
    const std::filesystem::path& file, int targetSampleRate, std::stop_token stopToken) const
{
    const auto start = std::chrono::steady_clock::now();
    const double targetRate = targetSampleRate;
    // Stays empty until the audio file has been opened, so a failure there creates no temporary
    // file.
    std::optional<platform::PrivateTemporaryFile> raw;
    try {
        platform::AudioFile audio(file);
        const auto url = makeTemporaryURL();
        try {
            raw.emplace(url);
        } catch (const platform::FileError&) {
            throw StreamingAudioError::processingFailed("Failed to create temporary audio buffer at " + url.string());
        }
        auto converter = makeConverter(audio, targetRate);
        m_logger.debug(fmt::format("Streaming conversion {}Hz×{}ch → {}Hz×1ch", rateText(audio.format().sampleRate),
            audio.format().channelCount, rateText(targetRate)));
        std::int64_t written = 0;
        try {
            // Cancellation is a different error type, so it passes this handler without being
            // logged as a failure.
            written = StreamConversion(audio, converter, *raw).run(targetRate, stopToken);
        } catch (const StreamingAudioError& error) {
            m_logger.error(fmt::format("Streaming conversion failed before file mapping: {}", error.what()));
            throw;
        }
        // Closing comes before the size query and the mapping, so that both see all the samples
        // written.
        raw->close();
        if (const auto size = platform::fileSize(url))
            m_logger.debug(fmt::format("Streaming audio temp file size={} bytes", *size));
        m_logger.debug(fmt::format("Streaming audio total samples={}", written));
        DiskBackedAudioSampleSource source(platform::MappedFile::open(url), url);
        // A mismatch is only logged: the source goes by its own mapped count, and the tracked one
        // serves for comparison.
        if (source.sampleCount() != written)
            m_logger.warning(fmt::format(
                "Mapped sample count mismatch (reported={}, tracked={}); continuing", source.sampleCount(), written));
        // Cleanup is given up only once the source exists. Releasing earlier would leave the file
        // behind if mapping failed.
        raw->release();
        return { std::move(source), platform::secondsBetween(start, std::chrono::steady_clock::now()) };
    } catch (const StreamingAudioError&) {
        // Already worded for the caller, so it leaves without a second prefix.
        throw;
    } catch (const OfflineDiarizationError&) {
        throw;
    } catch (const std::exception& error) {
        // Other failures, such as an input that cannot be opened, are logged and take the error
        // kind that callers expect.
        const auto text = fmt::format("Streaming audio source creation failed: {}", error.what());
        m_logger.error(text);
        throw StreamingAudioError::processingFailed(text);
    }
}

} // namespace orvanta
