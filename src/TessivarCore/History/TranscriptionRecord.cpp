/*
 * Derives the displayed and stored forms of a history record from its fields: the file name, the
 * time and duration labels, the word count and whether a persona changed the text. Nothing is
 * cached, so each call reflects the fields as they are then. Clock and date labels are in the
 * process's local time zone and always use English month names and AM/PM.
 */
#include "TessivarCore/History/TranscriptionRecord.h"

#include <array>
#include <cctype>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "TessivarCore/State/WordCount.h"

namespace tessivar {
namespace {

// Written out rather than taken from the C library, whose names follow the
// process locale.
constexpr std::array<const char*, 12> monthAbbreviations
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

std::string clockTime(TimePoint time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts {};
    localtime_r(&seconds, &parts);
    // Hours 0 and 12 both leave remainder 0 and show as 12: 00:05 gives "12:05 AM", 14:05 gives
    // "2:05 PM".
    const int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
    return fmt::format("{}:{:02} {}", hour, parts.tm_min, parts.tm_hour < 12 ? "AM" : "PM");
}

std::string monthAndDay(TimePoint time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts {};
    localtime_r(&seconds, &parts);
    return fmt::format("{} {}", monthAbbreviations[static_cast<size_t>(parts.tm_mon)], parts.tm_mday);
}

} // namespace

std::int64_t TranscriptionRecord::wordCount() const
{
    return countSpaceSeparatedWords(processedText);
}

bool TranscriptionRecord::wasProcessed() const
{
    return personaId.has_value() && processedText != rawText;
}

std::string TranscriptionRecord::fileName() const
{
    // Records of the same local second whose ids share these eight characters get the same name,
    // and the store then replaces the earlier file.
    std::string prefix = id.toString().substr(0, 8);
    for (char& character : prefix)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return formatLocalTime(timestamp, "%Y-%m-%d_%H-%M-%S") + "_" + prefix + ".md";
}

std::string TranscriptionRecord::formattedTimestamp(TimePoint now) const
{
    if (isSameLocalDay(timestamp, now))
        return "Today at " + clockTime(timestamp);
    // Compares calendar days, not 24-hour spans: a record of 23:50 viewed at 00:10 is already
    // "Yesterday".
    if (isSameLocalDay(timestamp, calendarDaysBefore(now, 1)))
        return "Yesterday at " + clockTime(timestamp);
    return monthAndDay(timestamp) + " at " + clockTime(timestamp);
}

std::string TranscriptionRecord::formattedDuration() const
{
    // Beyond this, the whole seconds would not fit an integer: only a
    // hand-edited file can hold such a value.
    constexpr double largestShown = 9.2e18;
    if (!std::isfinite(duration) || std::fabs(duration) > largestShown)
        return "--";
    if (duration < 60)
        return fmt::format("{:.0f}s", duration);
    // The range check above must come first, since converting an out-of-range double is undefined.
    // 125.9 becomes 125, shown as "2m 5s".
    const auto seconds = static_cast<std::int64_t>(duration);
    return fmt::format("{}m {}s", seconds / 60, seconds % 60);
}

} // namespace tessivar
