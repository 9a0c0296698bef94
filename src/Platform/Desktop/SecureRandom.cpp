/*
 * Asks getrandom for the requested bytes, keeps asking for the rest after a short answer, and
 * returns nothing on an error.
 */
#include "Platform/Desktop/SecureRandom.h"

#include <cerrno>

#include <sys/random.h>

namespace platform {

std::optional<std::string> secureRandomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        // A signal that interrupts the wait is no failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace platform
