/*
 * Maps the package's six levels onto the platform logger's and forwards each message through it.
 * Writing and the enabled check use the same mapping, so they agree on a level.
 */
#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {
namespace {

// Warnings and errors share the log's error type; notices are its default type.
platform::LogLevel platformLevel(AppLogger::Level level)
{
    switch (level) {
    case AppLogger::Level::debug: return platform::LogLevel::debug;
    case AppLogger::Level::info: return platform::LogLevel::info;
    case AppLogger::Level::notice: return platform::LogLevel::notice;
    case AppLogger::Level::warning:
    case AppLogger::Level::error: return platform::LogLevel::error;
    case AppLogger::Level::fault: return platform::LogLevel::fault;
    }
    // Reached only by a value outside the enumerators, which is logged as info.
    return platform::LogLevel::info;
}

} // namespace

std::string AppLogger::defaultSubsystem = "com.quenlith";

std::optional<AppLogger::Level> AppLogger::levelFromRawValue(int rawValue)
{
    // These bounds must follow the enumerators of Level, because the cast below accepts any
    // number.
    if (rawValue < 0 || rawValue > 5)
        return std::nullopt;
    return static_cast<Level>(rawValue);
}

AppLogger::AppLogger(std::string category)
    : AppLogger(defaultSubsystem, std::move(category))
{
}

AppLogger::AppLogger(std::string subsystem, std::string category)
    : m_logger(std::move(subsystem), std::move(category))
{
}

bool AppLogger::isEnabled(Level level) const
{
    return m_logger.isEnabled(platformLevel(level));
}

void AppLogger::log(Level level, std::string_view message) const
{
    m_logger.write(platformLevel(level), message);
}

} // namespace orvanta
