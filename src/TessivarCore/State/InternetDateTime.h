// Time stamps as text: the RFC 3339 internet date-time of the history files
// and the metrics log (2025-01-31T09:15:02Z), and the local-time pieces of
// file names and displays. Independent of the process's locale.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

using TimePoint = std::chrono::system_clock::time_point;

// UTC, whole seconds (a fraction is dropped), zone letter Z.
std::string formatInternetDateTime(TimePoint time);

// yyyy-MM-ddTHH:mm:ss followed by Z or ±hh:mm; no fractional seconds.
// Nothing for an instant the clock cannot hold (before 1677-09-21 or after
// 2262-04-11): such a record counts as damaged rather than misdated.
std::optional<TimePoint> parseInternetDateTime(std::string_view text);

// strftime of the local time in the C locale; the compiler checks each
// call's pattern as it checks a literal strftime format.
std::string formatLocalTime(TimePoint time, const char* pattern) __attribute__((format(strftime, 2, 0)));

// The same instant moved back by days calendar days of local time, so that
// a day of a clock change still counts as one day.
TimePoint calendarDaysBefore(TimePoint time, int days);

// True when both lie on the same local calendar day.
bool isSameLocalDay(TimePoint first, TimePoint second);

} // namespace tessivar
