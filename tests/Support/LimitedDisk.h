// A folder where writes run out of room after a few bytes, for tests of a full
// disk: a small tmpfs mounted on it when the process may mount one (as root),
// otherwise a limit on the size of any file the process writes (RLIMIT_FSIZE,
// with SIGXFSZ ignored so that the write fails with EFBIG instead).
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>

namespace testing_support {

class LimitedDisk {
public:
    LimitedDisk(std::filesystem::path folder, std::uint64_t bytes);
    ~LimitedDisk();
    LimitedDisk(const LimitedDisk&) = delete;
    LimitedDisk& operator=(const LimitedDisk&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }
    bool isMountedFileSystem() const { return m_mounted; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    rlimit m_savedLimit {};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace testing_support
