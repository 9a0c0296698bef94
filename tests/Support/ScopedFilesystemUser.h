// Makes the calling thread meet file permissions as an ordinary user, also
// when the tests run as root (who would otherwise write anywhere). Threads
// started inside the scope inherit it. Linux only.
#pragma once

#include <filesystem>

#include <sys/fsuid.h>
#include <unistd.h>

namespace testing_support {

class ScopedFilesystemUser {
public:
    static constexpr uid_t nobody = 65534;

    ScopedFilesystemUser()
    {
        if (::geteuid() == 0) {
            ::setfsgid(nobody);
            ::setfsuid(nobody);
        }
    }
    ~ScopedFilesystemUser()
    {
        ::setfsuid(::geteuid());
        ::setfsgid(::getegid());
    }
    ScopedFilesystemUser(const ScopedFilesystemUser&) = delete;
    ScopedFilesystemUser& operator=(const ScopedFilesystemUser&) = delete;

    // Gives path and everything in it to the user of the scope, as the user's
    // own folders are theirs. Nothing to do for a test run by an ordinary user.
    static void handOver(const std::filesystem::path& path)
    {
        if (::geteuid() != 0)
            return;
        ::lchown(path.c_str(), nobody, nobody);
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(path)))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            ::lchown(entry.path().c_str(), nobody, nobody);
    }
};

} // namespace testing_support
