// The program's one logger: a copyable value naming a subsystem and a category
// (one per class) over the process's log sink (Log.h). A logger may begin every
// line with a tag ("[TextPaster] ") and may echo each line on standard output,
// in the journal's form with private words hidden, as the application core has
// always reported itself.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Base/Log.h"

namespace platform {

class Logger {
public:
    enum class Echo { none, standardOutput };

    Logger(std::string subsystem, std::string category, std::string tag = {}, Echo echo = Echo::none);

    const std::string& subsystem() const { return m_subsystem; }
    const std::string& category() const { return m_category; }

    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void notice(std::string_view message) const { write(LogLevel::notice, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void fault(std::string_view message) const { write(LogLevel::fault, message); }

    // Thread-safe; never throws. The echo prints every level, debug included.
    void write(LogLevel level, std::string_view message) const;

    bool isEnabled(LogLevel level) const { return isLogLevelEnabled(level); }

private:
    std::string m_subsystem;
    std::string m_category;
    std::string m_tag;
    Echo m_echo;
};

} // namespace platform
