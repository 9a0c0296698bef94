// The speech package's logger: a copyable value naming a subsystem and a
// category (the component), over the platform's one logger. The caller builds
// the whole message; the logger adds nothing to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/Logger.h"

namespace orvanta {

class AppLogger {
public:
    enum class Level { debug = 0, info = 1, notice = 2, warning = 3, error = 4, fault = 5 };

    // The level of a raw value from 0 to 5; nothing for any other value.
    static std::optional<Level> levelFromRawValue(int rawValue);

    // The subsystem of loggers made without one: "com.quenlith". Read when a
    // logger is made; set it before loggers are made elsewhere.
    static std::string defaultSubsystem;

    explicit AppLogger(std::string category);
    AppLogger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return m_logger.subsystem(); }
    const std::string& category() const { return m_logger.category(); }

    void debug(std::string_view message) const { log(Level::debug, message); }
    void info(std::string_view message) const { log(Level::info, message); }
    void notice(std::string_view message) const { log(Level::notice, message); }
    void warning(std::string_view message) const { log(Level::warning, message); }
    void error(std::string_view message) const { log(Level::error, message); }
    void fault(std::string_view message) const { log(Level::fault, message); }

    bool isEnabled(Level level) const;
    // The same logger, for the helpers below the package that take one.
    const platform::Logger& platformLogger() const { return m_logger; }

private:
    void log(Level level, std::string_view message) const;

    platform::Logger m_logger;
};

} // namespace orvanta
