/*
 * Wraps file-system calls and reports failure as a FileError, or as false or an empty result where
 * the caller may go on. writeFileAtomically takes a StagingFile through its steps: create beside
 * the target, write, then flush and rename; if a later step throws, the destructor removes the
 * file. The staging name records the target and the intended size, so interruptedWrites can
 * recover both from a folder listing. The format in stagingSibling and the parsing in
 * interruptedWriteNamed must therefore change together.
 */
#include "Platform/Base/Files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "Platform/Base/FileError.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

fs::path homeDirectory()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? fs::path(home) : fs::temp_directory_path();
}

fs::path xdgDirectory(const char* variable, const char* fallbackBelowHome)
{
    const char* value = std::getenv(variable);
    // Only an absolute value counts, as the XDG rules ask; a relative one would make the folder
    // depend on the working directory.
    if (value != nullptr && *value == '/')
        return fs::path(value);
    return homeDirectory() / fallbackBelowHome;
}

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

constexpr std::string_view stagingMarker = ".tmp-";
constexpr std::string_view intendedSizeSuffix = "-bytes";
constexpr mode_t ownerReadWrite = 0600;
constexpr mode_t readableByAll = 0644;

// The file that writeFileAtomically fills before it takes the target's place;
// removed unless it got there.
class StagingFile {
public:
    StagingFile(const fs::path& target, std::uintmax_t size, FileAccess access)
        : m_target(target)
        , m_path(stagingSibling(target, size))
    {
        const bool ownerOnly = access == FileAccess::ownerOnly;
        // O_EXCL makes this fail when the name already exists, so a file of another writer is not
        // overwritten. After a failure there is nothing of ours to remove.
        m_descriptor = ::open(
            m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? ownerReadWrite : readableByAll);
        if (m_descriptor < 0)
            throw failure(lastError());
        // The creation mask can only narrow the mode; it may have taken the
        // owner's own writing away, which the owner keeps.
        if (ownerOnly && ::fchmod(m_descriptor, ownerReadWrite) != 0) {
            // The reason is saved first because closing and unlinking may change errno. discard is
            // called by hand since a constructor that throws gets no destructor call.
            const std::error_code error = lastError();
            discard();
            throw failure(error);
        }
    }
    ~StagingFile()
    {
        if (!m_inPlace)
            discard();
    }
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    void write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // The system may take fewer bytes than offered: if it takes 4 of 10, the loop goes on
            // with the other 6. A call interrupted by a signal is simply repeated.
            const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                throw failure(lastError());
            bytes.remove_prefix(static_cast<size_t>(written));
        }
    }

    // Flushes the bytes to the disk, then renames the file over the target.
    void replaceTarget()
    {
        // Flushing has to come before the rename, or a power loss could leave the target's name on
        // a file whose bytes never reached the disk.
        if (::fsync(m_descriptor) != 0)
            throw failure(lastError());
        // The member becomes -1 even if close fails, so discard cannot close the number again
        // after it may have passed to another file.
        if (::close(std::exchange(m_descriptor, -1)) != 0)
            throw failure(lastError());
        // The target takes on the staging file's mode, not that of the file it replaces.
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            throw failure(lastError());
        m_inPlace = true;
    }

private:
    // Reports the target, the path the caller asked for, and not the staging name.
    FileError failure(std::error_code error) const { return FileError::fromSystem(error, m_target, "write", true); }

    void discard() noexcept
    {
        if (m_descriptor >= 0)
            ::close(std::exchange(m_descriptor, -1));
        ::unlink(m_path.c_str());
    }

    fs::path m_target;
    fs::path m_path;
    int m_descriptor = -1;
    bool m_inPlace = false;
};

// "name.tmp-<random>-<size>-bytes" of stagingSibling, or the
// "name.tmp-<counter>-<random>" of earlier versions.
std::optional<InterruptedWrite> interruptedWriteNamed(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The last marker counts, since the target's own name may contain one. A marker at position 0
    // leaves no target name.
    const auto marker = name.rfind(stagingMarker);
    if (marker == std::string::npos || marker == 0)
        return std::nullopt;
    InterruptedWrite write { path, path.parent_path() / name.substr(0, marker), std::nullopt };
    std::string_view rest = std::string_view(name).substr(marker + stagingMarker.size());
    // Names from temporarySibling lack this suffix too, so they are also recognised, without a
    // size.
    if (!rest.ends_with(intendedSizeSuffix))
        return write;
    rest.remove_suffix(intendedSizeSuffix.size());
    // From "a.txt.tmp-10000beef-12-bytes", rest is now "10000beef-12" and digits is "12".
    const std::string_view digits = rest.substr(rest.rfind('-') + 1);
    std::uintmax_t size = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // Stray characters or a number too large for the type leave the size unset, but the write is
    // still reported.
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty())
        write.intendedSize = size;
    return write;
}

} // namespace

fs::path applicationSupportDirectory()
{
    return xdgDirectory("XDG_DATA_HOME", ".local/share");
}

fs::path userCacheDirectory()
{
    return xdgDirectory("XDG_CACHE_HOME", ".cache");
}

void createDirectories(const fs::path& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        throw FileError::fromSystem(error, path, "create the folder", true);
}

std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        std::error_code error = lastError();
        throw FileError::fromSystem(error, path, "read", false);
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        throw FileError(FileError::Kind::readFailed, path, fmt::format("Could not read {}", path.string()));
    return bytes;
}

fs::path temporarySibling(const fs::path& path)
{
    static std::atomic<unsigned> counter { 0 };
    thread_local std::mt19937 generator { std::random_device {}() };
    return fs::path(fmt::format("{}.tmp-{}-{:x}", path.string(), ++counter, generator()));
}

fs::path stagingSibling(const fs::path& path, std::uintmax_t size)
{
    // The counter separates names made in this process, the random part those of different
    // processes. One generator per thread needs no lock.
    static std::atomic<unsigned> counter { 0 };
    thread_local std::mt19937 generator { std::random_device {}() };
    return fs::path(fmt::format(
        "{}{}{:x}{:08x}-{}{}", path.string(), stagingMarker, ++counter, generator(), size, intendedSizeSuffix));
}

void writeFileAtomically(const fs::path& path, std::string_view bytes, FileAccess access)
{
    StagingFile staging(path, bytes.size(), access);
    staging.write(bytes);
    staging.replaceTarget();
}

bool InterruptedWrite::isWhole() const
{
    // The first test matters: without it, a missing file and an unknown size would be two empty
    // optionals and compare equal.
    return intendedSize && fileSize(staging) == intendedSize;
}

std::vector<InterruptedWrite> interruptedWrites(const fs::path& folder)
{
    std::vector<InterruptedWrite> found;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator, so the loop body does not run.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (auto write = interruptedWriteNamed(entry.path()))
            found.push_back(std::move(*write));
    }
    return found;
}

void removeInterruptedWrites(const fs::path& path) noexcept
{
    try {
        for (const auto& write : interruptedWrites(path.parent_path())) {
            if (write.target == path)
                ::unlink(write.staging.c_str());
        }
    } catch (const std::exception&) {
        // Left for the next start: they harm nobody but take room.
    }
}

void replaceFile(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError::fromSystem(lastError(), to, "move a file into", true);
}

std::optional<std::uintmax_t> fileSize(const fs::path& path)
{
    std::error_code error;
    // Links are followed. Folders and missing files give nothing.
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return size;
}

bool removeAll(const fs::path& path) noexcept
{
    std::error_code error;
    // A path that does not exist is no error here, so the result is true.
    fs::remove_all(path, error);
    return !error;
}

bool isContainedRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The "<=" lets a trailing slash be seen: for "a/", start becomes 2, equal to the size, and
    // the empty last component is refused. For "a/b" it ends at 4, past the size of 3.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace platform
