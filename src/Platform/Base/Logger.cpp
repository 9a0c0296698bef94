#include "Platform/Base/Logger.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

// One line and its line break in one piece, so lines from threads never interleave.
void printLine(std::string_view line)
{
    static std::mutex mutex;
    std::string text(line);
    text += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

Logger::Logger(std::string subsystem, std::string category, std::string tag, Echo echo)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
    , m_tag(std::move(tag))
    , m_echo(echo)
{
}

void Logger::write(LogLevel level, std::string_view message) const
{
    if (m_echo == Echo::none && !isLogLevelEnabled(level))
        return;
    try {
        std::string line = m_tag;
        line += message;
        writeLog(level, m_subsystem, m_category, line);
        // Standard output may end in the journal too (a desktop session often
        // sends it there), so it gets the journal's form.
        if (m_echo == Echo::standardOutput)
            printLine(journalForm(line));
    } catch (...) {
        // Logging must never take its caller down.
    }
}

} // namespace platform
