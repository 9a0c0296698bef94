#include "Platform/Base/AudioFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>
#include <sndfile.h>

#include "Platform/Base/FileError.h"

namespace platform {

// The library is told not to close the descriptor: whether it does so when
// opening fails is not something to rely on, so it is always closed here.
struct AudioFile::Handle {
    explicit Handle(int openDescriptor)
        : descriptor(openDescriptor)
    {
    }
    ~Handle()
    {
        if (file)
            sf_close(file);
        ::close(descriptor);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int descriptor;
    SNDFILE* file = nullptr;
};

namespace {

// Opening the descriptor ourselves tells a missing or forbidden file apart
// from one the library cannot decode.
int openForReading(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw FileError::fromSystem(std::error_code(errno, std::generic_category()), path, "open audio file", false);
    return descriptor;
}

FileError corruptFile(const std::filesystem::path& path, std::string_view reason)
{
    return FileError(
        FileError::Kind::readCorruptFile, path, fmt::format("Could not read audio file {}: {}", path.string(), reason));
}

// The library's account of the header it parsed, one line per chunk.
std::string headerLog(SNDFILE* file)
{
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(log.find('\0'));
    return log;
}

// For chunked formats the library trusts the file's length over a sample
// chunk ("data" in WAV, "SSND" in AIFF) that claims to run past it, and notes
// this in its log as "data : <declared> (should be <present>)". Such a file
// was cut short, unless the size is a placeholder left by a writer streaming
// to a pipe, which says nothing about the length.
bool isCutShort(SNDFILE* file)
{
    constexpr std::uint64_t unknownSizes[] = { 0, 0x7FFFFFFF, 0xFFFFFFFF };
    std::istringstream log(headerLog(file));
    for (std::string line; std::getline(log, line);) {
        const auto text = std::string_view(line).substr(std::min(line.find_first_not_of(' '), line.size()));
        if (!(text.starts_with("data : ") || text.starts_with("SSND : ")) || text.find("(should be") == text.npos)
            continue;
        const auto declared = std::strtoull(text.data() + 7, nullptr, 10);
        if (std::find(std::begin(unknownSizes), std::end(unknownSizes), declared) == std::end(unknownSizes))
            return true;
    }
    return false;
}

} // namespace

AudioFile::AudioFile(const std::filesystem::path& path)
    : m_path(path)
{
    if (std::error_code error; std::filesystem::is_directory(path, error))
        throw FileError(FileError::Kind::readFailed, path,
            fmt::format("Could not open audio file {}: it is a folder", path.string()));
    m_handle = std::make_unique<Handle>(openForReading(path));
    SF_INFO info {};
    m_handle->file = sf_open_fd(m_handle->descriptor, SFM_READ, &info, SF_FALSE);
    if (!m_handle->file)
        throw corruptFile(path, sf_strerror(nullptr));
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0)
        throw corruptFile(path, fmt::format("the header gives {} Hz and {} channels", info.samplerate, info.channels));
    if (isCutShort(m_handle->file))
        throw corruptFile(path, "it is shorter than its header says; the file was cut short");
    m_format = { static_cast<double>(info.samplerate), static_cast<std::uint32_t>(info.channels),
        static_cast<std::uint64_t>(info.frames) };
}

AudioFile::~AudioFile() = default;
AudioFile::AudioFile(AudioFile&&) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&&) noexcept = default;

std::vector<float> AudioFile::readInterleavedFrames(std::uint64_t maximumFrames)
{
    const auto frames = m_format.frameCount;
    const auto samplesLimit = std::numeric_limits<std::size_t>::max() / sizeof(float) / m_format.channelCount;
    if (frames > maximumFrames || frames > samplesLimit)
        throw FileError(FileError::Kind::readFailed, m_path,
            fmt::format("Could not read audio file {}: its {} frames are more than the {} that fit", m_path.string(),
                frames, std::min<std::uint64_t>(maximumFrames, samplesLimit)));
    if (sf_seek(m_handle->file, 0, SEEK_SET) < 0 && frames > 0)
        throw corruptFile(m_path, sf_strerror(m_handle->file));
    std::vector<float> samples(frames * m_format.channelCount);
    const auto read = sf_readf_float(m_handle->file, samples.data(), static_cast<sf_count_t>(frames));
    if (sf_error(m_handle->file) != SF_ERR_NO_ERROR)
        throw corruptFile(m_path, sf_strerror(m_handle->file));
    if (read < 0 || static_cast<std::uint64_t>(read) != frames)
        throw corruptFile(
            m_path, fmt::format("it ends after {} of its {} frames", std::max<sf_count_t>(read, 0), frames));
    return samples;
}

std::size_t AudioFile::readFrames(std::span<float> interleaved)
{
    const auto frames = static_cast<sf_count_t>(interleaved.size() / m_format.channelCount);
    if (frames == 0)
        return 0;
    const auto read = sf_readf_float(m_handle->file, interleaved.data(), frames);
    if (read < 0 || sf_error(m_handle->file) != SF_ERR_NO_ERROR)
        throw corruptFile(m_path, sf_strerror(m_handle->file));
    return static_cast<std::size_t>(read);
}

} // namespace platform
