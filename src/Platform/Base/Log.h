// The process's one log sink: every line goes to the systemd journal with its
// subsystem and category as fields, and to standard error as well when the
// TESSIVAR_LOG variable names a level ("debug", "info", "notice", "error", "fault").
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
    std::string message;
};

// Debug lines are kept only when TESSIVAR_LOG is "debug" or a capture asks for
// them; everything from info up is always kept. Cheap: one atomic load.
bool isLogLevelEnabled(LogLevel level);

// Writes one line. Thread-safe; never throws.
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
