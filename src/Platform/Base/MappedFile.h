// A whole file as read-only bytes: mapped into memory, so that a recording of
// hours costs address space rather than memory, or read into memory where
// mapping is not possible (an empty file, a file system that cannot map).
// Immutable once made, so readable from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class MappedFile {
public:
    // Throws FileError when the file cannot be opened or read.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path& path);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::byte> bytes() const { return m_bytes; }
    bool isMapped() const { return m_mapping != nullptr; }

private:
    MappedFile() = default;

    void* m_mapping = nullptr;
    std::size_t m_mappedLength = 0;
    std::vector<std::byte> m_copy;
    std::span<const std::byte> m_bytes;
};

} // namespace platform
