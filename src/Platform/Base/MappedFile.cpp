/*
 * Opens a file, learns its length and gives out one span over its contents, whichever way they
 * were obtained. open() tries a mapping first and falls back to reading into the object's own
 * buffer; the destructor undoes a mapping, and the buffer frees itself. The span points into
 * memory the object owns, so it must not outlive the shared pointer.
 */
#include "Platform/Base/MappedFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Base/FileError.h"

namespace platform {
namespace {

std::error_code lastError()
{
    return { errno, std::generic_category() };
}

// Closes the descriptor on every way out; a mapping outlives it.
struct Descriptor {
    int value;
    ~Descriptor() { ::close(value); }
};

} // namespace

std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path& path)
{
    const Descriptor descriptor { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
    if (descriptor.value < 0)
        throw FileError::fromSystem(lastError(), path, "open", false);
    struct stat status { };
    if (::fstat(descriptor.value, &status) != 0)
        throw FileError::fromSystem(lastError(), path, "read", false);
    std::shared_ptr<MappedFile> file(new MappedFile());
    const auto length = static_cast<std::size_t>(status.st_size);
    // mmap() refuses a length of zero, so an empty file leaves here with an empty span and no
    // mapping.
    if (length == 0)
        return file;
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor.value, 0);
    if (mapping != MAP_FAILED) {
        file->m_mapping = mapping;
        file->m_mappedLength = length;
        file->m_bytes = { static_cast<const std::byte*>(mapping), length };
        return file;
    }
    file->m_copy.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t read
            = ::pread(descriptor.value, file->m_copy.data() + done, length - done, static_cast<off_t>(done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw FileError::fromSystem(lastError(), path, "read", false);
        // The file shrank after its length was taken; what was read is kept.
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    file->m_copy.resize(done);
    // Set after the last resize, because the span points into the vector's storage.
    file->m_bytes = file->m_copy;
    return file;
}

MappedFile::~MappedFile()
{
    if (m_mapping != nullptr)
        ::munmap(m_mapping, m_mappedLength);
}

} // namespace platform
