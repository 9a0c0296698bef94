// A new file that only its owner may read (0600), created exclusively so that
// nothing already at the path is opened or followed, and written in blocks.
// Unless release() is called the file is removed when the object goes away,
// so a failed write leaves nothing behind. Not thread-safe; one writer.
#pragma once

#include <filesystem>
#include <span>

namespace platform {

class PrivateTemporaryFile {
public:
    // Creates path. Throws FileError when it exists already or cannot be made.
    explicit PrivateTemporaryFile(std::filesystem::path path);
    ~PrivateTemporaryFile();
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Appends bytes. Throws FileError (writeOutOfSpace when the disk is full).
    void append(std::span<const std::byte> bytes);

    // Flushes the file to the disk and closes it. Throws FileError.
    void close();

    // Leaves the file in place when the object goes away: its new owner removes it.
    void release() { m_released = true; }

private:
    void closeDescriptor() noexcept;

    std::filesystem::path m_path;
    int m_descriptor = -1;
    bool m_released = false;
};

} // namespace platform
