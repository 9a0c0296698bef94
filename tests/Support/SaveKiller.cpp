#include "Support/SaveKiller.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace testing_support {
namespace fs = std::filesystem;
namespace {

bool isStaging(const fs::directory_entry& entry)
{
    return entry.path().filename().string().find(".tmp-") != std::string::npos;
}

// True when the child has reported its next save, or ended.
bool hasMovedOn(int descriptor)
{
    pollfd waiting { descriptor, POLLIN, 0 };
    return ::poll(&waiting, 1, 0) > 0;
}

bool readStep(int descriptor, int& step)
{
    return ::read(descriptor, &step, sizeof step) == static_cast<ssize_t>(sizeof step);
}

// A child stuck for this long took a lock that a thread of the parent held
// at the fork; the watchdog ends it, and its round is run again.
constexpr unsigned stuckChildSeconds = 60;
constexpr int attemptsPerKill = 3;

[[noreturn]] void runChild(int descriptor, int first, const std::function<void(int)>& save)
{
    // The threads a save starts in the child keep off GLib's main contexts,
    // whose global lock another thread of the parent may have held.
    ::setenv("QT_NO_GLIB", "1", 1);
    ::alarm(stuckChildSeconds);
    try {
        for (int number = first;; ++number) {
            if (::write(descriptor, &number, sizeof number) != static_cast<ssize_t>(sizeof number))
                std::_Exit(1);
            save(number);
        }
    } catch (...) {
        std::_Exit(1);
    }
}

} // namespace

SaveKiller::SaveKiller(fs::path folder, std::uintmax_t stagedSize)
    : m_folder(std::move(folder))
    , m_stagedSize(stagedSize)
{
}

bool SaveKiller::killDuring(int first, Moment moment, const std::function<void(int)>& save) const
{
    for (int attempt = 1;; ++attempt) {
        const Kill kill = killOnce(first, moment, save);
        if (kill != Kill::stuck || attempt == attemptsPerKill)
            return kill == Kill::done;
    }
}

SaveKiller::Kill SaveKiller::killOnce(int first, Moment moment, const std::function<void(int)>& save) const
{
    std::array<int, 2> pipe {};
    if (::pipe(pipe.data()) != 0)
        return Kill::notBegun;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        runChild(pipe[1], first, save);
    }
    ::close(pipe[1]);
    int step = -1;
    const bool begun = child > 0 && readStep(pipe[0], step);
    // A busy wait: the moment may last a few microseconds.
    while (begun && !isSeen(moment) && !hasMovedOn(pipe[0])) { }
    int status = 0;
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(pipe[0]);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return Kill::stuck;
    return begun ? Kill::done : Kill::notBegun;
}

bool SaveKiller::isSeen(Moment moment) const
{
    switch (moment) {
    case Moment::atStart: return true;
    case Moment::whileStaging: return !stagingFiles(m_folder).empty();
    case Moment::onceStaged: return anyWholeStaging();
    }
    return true;
}

std::vector<fs::path> SaveKiller::stagingFiles(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (isStaging(entry))
            found.push_back(entry.path());
    }
    return found;
}

bool SaveKiller::anyWholeStaging() const
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_folder, error)) {
        std::error_code sizeError;
        if (isStaging(entry) && entry.file_size(sizeError) == m_stagedSize)
            return true;
    }
    return false;
}

} // namespace testing_support
