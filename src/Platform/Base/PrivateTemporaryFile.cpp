/*
 * Creates a file, writes blocks to it and deletes it again unless it is released. A file meant to
 * stay needs its append() calls, then close(), then release(): closing alone does not stop the
 * destructor from unlinking it. After close() the descriptor is -1, so a second close() or an
 * append() of more bytes fails with FileError.
 */
#include "Platform/Base/PrivateTemporaryFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Base/FileError.h"

namespace platform {
namespace {

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

} // namespace

PrivateTemporaryFile::PrivateTemporaryFile(std::filesystem::path path)
    : m_path(std::move(path))
{
    m_descriptor = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // When this throws, the destructor does not run, so a file that was already at the path is not
    // unlinked.
    if (m_descriptor < 0)
        throw FileError::fromSystem(lastError(), m_path, "create", true);
}

PrivateTemporaryFile::~PrivateTemporaryFile()
{
    closeDescriptor();
    if (!m_released)
        ::unlink(m_path.c_str());
}

void PrivateTemporaryFile::append(std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromSystem(lastError(), m_path, "write", true);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void PrivateTemporaryFile::close()
{
    if (::fsync(m_descriptor) != 0)
        throw FileError::fromSystem(lastError(), m_path, "flush", true);
    const int descriptor = m_descriptor;
    // Cleared before the call so that the destructor cannot close the same number twice if closing
    // fails.
    m_descriptor = -1;
    if (::close(descriptor) != 0)
        throw FileError::fromSystem(lastError(), m_path, "close", true);
}

void PrivateTemporaryFile::closeDescriptor() noexcept
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace platform
