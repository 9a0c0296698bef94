/*
 * Moves bytes through a file descriptor, setting its blocking mode to suit the direction: writing
 * blocks until done, while reading polls in short slices and serves Qt events after a slice that
 * brings nothing.
 */
#include "Platform/Desktop/PipeTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr auto readSlice = 10ms;
constexpr size_t readBlock = size_t { 64 } * 1024; // bytes

} // namespace

bool writeAll(int file, const std::string& bytes)
{
    // In non-blocking mode a full pipe would make write() return -1, which the loop takes for
    // failure.
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

std::string readServingEvents(int file, std::chrono::milliseconds limit)
{
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    std::array<char, readBlock> buffer {};
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limit.count()) {
        pollfd ready { file, POLLIN, 0 };
        // poll() also reports a closed writer; read() then returns 0 and ends the loop. A read
        // error ends it too, and the bytes gathered so far are returned.
        if (poll(&ready, 1, static_cast<int>(readSlice.count())) > 0) {
            const ssize_t count = ::read(file, buffer.data(), buffer.size());
            if (count <= 0)
                break;
            bytes.append(buffer.data(), static_cast<size_t>(count));
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return bytes;
}

} // namespace platform
