/*
 * Limits space for the lifetime of an object, and the destructor undoes whichever of the two
 * methods the constructor managed to apply. The fallback affects the whole process, not just the
 * folder.
 */
#include "Support/LimitedDisk.h"

#include <csignal>
#include <string>

#include <sys/mount.h>

namespace testing_support {

LimitedDisk::LimitedDisk(std::filesystem::path folder, std::uint64_t bytes)
    : m_folder(std::move(folder))
{
    std::filesystem::create_directories(m_folder);
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (m_mounted)
        return;
    ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_savedLimit;
    // Only the soft limit drops; with the hard one kept, the destructor can raise it again.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

LimitedDisk::~LimitedDisk()
{
    if (m_mounted) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
        return;
    }
    ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
    std::signal(SIGXFSZ, m_savedHandler);
}

} // namespace testing_support
