// Makes the calling thread meet file permissions as an ordinary user, also
// when the tests run as root (who would otherwise write anywhere). Threads
// started inside the scope inherit it. Linux only.
#pragma once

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
};

} // namespace testing_support
