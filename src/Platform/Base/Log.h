// The process's one log sink: every line goes to the systemd journal with its
// subsystem and category as fields, and to standard error as well when the
// TESSIVAR_LOG variable names a level ("debug", "info", "notice", "error", "fault").
// The user's own words (transcripts, rewrites, clipboard contents, persona
// instructions) are wrapped with privateText(): the journal, which is kept for
// weeks and read by administrators, shows "<private>" in their place; the
// standard-error mirror, which the user asks for, shows them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Ordered from least to most severe; the journal priority of each is in Log.cpp.
enum class LogLevel { debug, info, notice, error, fault };

struct LogRecord {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message; // as the journal has it: private words replaced by "<private>"
    std::string revealed; // as the standard-error mirror has it: the words shown
};

// Marks words as the user's own, for a message given to a Logger. Any marker
// characters inside the words are dropped, so a text can't unmark itself.
std::string privateText(std::string_view words);

// The two forms of a message that holds private words: as the journal shows it
// and as the mirror shows it. A message without markers is the same in both.
std::string journalForm(std::string_view message);
std::string revealedForm(std::string_view message);

// Debug lines are kept only when TESSIVAR_LOG is "debug" or a capture asks for
// them; everything from info up is always kept. Cheap: one atomic load.
bool isLogLevelEnabled(LogLevel level);

// The sink itself, under Logger: code writes through a Logger (Logger.h),
// which names its subsystem and category once. Thread-safe; never throws.
void writeLog(LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message);

std::string_view logLevelName(LogLevel level);

// Hands every line written while it lives to an observer as well, and keeps
// debug lines on when asked to. Meant for tests and diagnostics.
class LogCapture {
public:
    using Observer = std::function<void(const LogRecord&)>;
    explicit LogCapture(Observer observer, LogLevel minimumLevel = LogLevel::debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

private:
    int m_identifier;
};

} // namespace platform
