#include "Platform/Base/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>

#include <fcntl.h>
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
    if (value != nullptr && *value == '/')
        return fs::path(value);
    return homeDirectory() / fallbackBelowHome;
}

std::error_code lastError()
{
    return { errno, std::generic_category() };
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

void writeFileAtomically(const fs::path& path, std::string_view bytes)
{
    const fs::path staging = temporarySibling(path);
    int descriptor = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        throw FileError::fromSystem(lastError(), path, "write", true);
    auto fail = [&](std::error_code error) {
        ::close(descriptor);
        ::unlink(staging.c_str());
        throw FileError::fromSystem(error, path, "write", true);
    };
    std::string_view remaining = bytes;
    while (!remaining.empty()) {
        ssize_t written = ::write(descriptor, remaining.data(), remaining.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(lastError());
        }
        remaining.remove_prefix(static_cast<size_t>(written));
    }
    if (::fsync(descriptor) != 0)
        fail(lastError());
    if (::close(descriptor) != 0) {
        ::unlink(staging.c_str());
        throw FileError::fromSystem(lastError(), path, "write", true);
    }
    if (::rename(staging.c_str(), path.c_str()) != 0) {
        std::error_code error = lastError();
        ::unlink(staging.c_str());
        throw FileError::fromSystem(error, path, "write", true);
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
