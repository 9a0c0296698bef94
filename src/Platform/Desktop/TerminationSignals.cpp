/*
 * Carries a signal into the event loop through a pipe: the handler writes a byte, the notifier
 * wakes, and the callback runs as ordinary code. The pipe is global because a signal handler
 * receives no object.
 */
#include "Platform/Desktop/TerminationSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

std::array<int, 2> signalPipe { -1, -1 };
constexpr std::array handledSignals { SIGTERM, SIGINT, SIGHUP };

extern "C" void writeSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onTermination)
    : m_onTermination(std::move(onTermination))
{
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Empties the pipe, so signals that arrive close together may share one call. The
        // non-blocking end makes the last read return instead of waiting.
        while (::read(signalPipe[0], &byte, 1) == 1) { }
        if (m_onTermination)
            m_onTermination();
    });
    struct sigaction action { };
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : handledSignals)
        sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions return before the pipe closes, so that no later signal writes to a
    // closed descriptor.
    for (int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    m_notifier.reset();
    for (int& end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace platform
