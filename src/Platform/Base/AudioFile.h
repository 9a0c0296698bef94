// An audio file opened for reading: whatever the sound-file library reads
// (WAV, FLAC, Ogg Vorbis, AIFF, ...), decoded to interleaved float frames in
// [-1, 1]. Missing, damaged, truncated and unreadable files are reported as
// FileError, never as silence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform {

struct AudioFileFormat {
    double sampleRate = 0.0;
    std::uint32_t channelCount = 0;
    std::uint64_t frameCount = 0;
};

class AudioFile {
public:
    // Opens and checks the header. Throws FileError: noSuchFile when the file
    // is missing, readCorruptFile when it is not audio the library can
    // decode, readFailed when it cannot be opened at all.
    explicit AudioFile(const std::filesystem::path& path);
    ~AudioFile();
    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;

    const std::filesystem::path& path() const { return m_path; }
    const AudioFileFormat& format() const { return m_format; }

    // Reads every frame from the start. Throws FileError: readFailed when the
    // file holds more than maximumFrames frames (nothing is allocated then),
    // readCorruptFile when it ends before the length its header gives.
    std::vector<float> readInterleavedFrames(std::uint64_t maximumFrames);

    // Reads the next whole frames into interleaved, as many as fit, and
    // returns how many were read: 0 at the end of the file. Throws FileError
    // (readCorruptFile) when the data cannot be decoded.
    std::size_t readFrames(std::span<float> interleaved);

private:
    struct Handle;

    std::filesystem::path m_path;
    std::unique_ptr<Handle> m_handle;
    AudioFileFormat m_format;
};

} // namespace platform
