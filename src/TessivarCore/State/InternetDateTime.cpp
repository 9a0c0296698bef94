/*
 * Turns time points into text and back, in two separate groups. The internet form is computed in
 * UTC with the chrono calendar types and does not depend on the time zone setting. The local-time
 * functions go through localParts and follow that setting.
 */
#include "TessivarCore/State/InternetDateTime.h"

#include <charconv>
#include <ctime>

namespace tessivar {
using namespace std::chrono;

namespace {

std::tm localParts(TimePoint time)
{
    // Rounding down matters before 1970: half a second before the epoch belongs to second -1,
    // where a cut toward zero would give second 0.
    const std::time_t whole = system_clock::to_time_t(time_point_cast<system_clock::duration>(floor<seconds>(time)));
    std::tm parts {};
    localtime_r(&whole, &parts);
    return parts;
}

// Reads exactly width digits at position; nothing on anything else.
std::optional<int> digitsAt(std::string_view text, size_t position, size_t width)
{
    if (position + width > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t index = position; index < position + width; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return std::nullopt;
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

std::optional<minutes> zoneOffset(std::string_view zone)
{
    if (zone == "Z")
        return minutes(0);
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
        return std::nullopt;
    const auto hours = digitsAt(zone, 1, 2);
    const auto mins = digitsAt(zone, 4, 2);
    if (!hours || !mins || *hours > 23 || *mins > 59)
        return std::nullopt;
    // For example, "-05:30" gives 5 * 60 + 30 = 330 and is returned as -330 minutes.
    const minutes offset(*hours * 60 + *mins);
    return zone[0] == '-' ? -offset : offset;
}

} // namespace

std::string formatInternetDateTime(TimePoint time)
{
    const auto whole = floor<seconds>(time);
    const auto day = floor<days>(whole);
    const year_month_day date(day);
    // Because the day was rounded down, the rest lies between 0 and 24 hours, before 1970 as well.
    const hh_mm_ss clock(whole - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lldZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
        static_cast<long long>(clock.seconds().count()));
    return text;
}

std::optional<TimePoint> parseInternetDateTime(std::string_view text)
{
    // The shortest valid text is 19 characters of date and time plus Z; the length test also makes
    // the fixed positions and substr(19) valid.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto yearValue = digitsAt(text, 0, 4);
    const auto monthValue = digitsAt(text, 5, 2);
    const auto dayValue = digitsAt(text, 8, 2);
    const auto hourValue = digitsAt(text, 11, 2);
    const auto minuteValue = digitsAt(text, 14, 2);
    const auto secondValue = digitsAt(text, 17, 2);
    const auto offset = zoneOffset(text.substr(19));
    if (!yearValue || !monthValue || !dayValue || !hourValue || !minuteValue || !secondValue || !offset)
        return std::nullopt;
    const year_month_day date { year(*yearValue), month(static_cast<unsigned>(*monthValue)),
        day(static_cast<unsigned>(*dayValue)) };
    // date.ok() refuses days such as 30 February; a leap second written as 60 is refused too.
    if (!date.ok() || *hourValue > 23 || *minuteValue > 59 || *secondValue > 59)
        return std::nullopt;
    // Subtracting the offset leads to UTC: 09:15:00+05:30 becomes 03:45:00Z.
    const sys_seconds instant
        = sys_days(date) + hours(*hourValue) + minutes(*minuteValue) + seconds(*secondValue) - *offset;
    // Compared in whole seconds before the cast, because the finer clock type would overflow on a
    // year such as 9999.
    if (instant < ceil<seconds>(TimePoint::min()) || instant > floor<seconds>(TimePoint::max()))
        return std::nullopt;
    return time_point_cast<system_clock::duration>(instant);
}

std::string formatLocalTime(TimePoint time, const char* pattern)
{
    const std::tm parts = localParts(time);
    char text[128];
    // The declaration has every caller's pattern checked; here it is a parameter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const size_t length = std::strftime(text, sizeof text, pattern, &parts);
#pragma GCC diagnostic pop
    // The length is 0 when the result does not fit in the buffer, which gives an empty string.
    return std::string(text, length);
}

TimePoint calendarDaysBefore(TimePoint time, int days)
{
    std::tm parts = localParts(time);
    // The day may fall to zero or below, and mktime carries it into earlier months: 3 March less 5
    // is day -2, or 26 February in a common year.
    parts.tm_mday -= days;
    // -1 makes mktime work out whether summer time applies on the new day; the old flag could
    // shift the clock time by an hour.
    parts.tm_isdst = -1;
    const auto fraction = time - floor<seconds>(time);
    return system_clock::from_time_t(std::mktime(&parts)) + fraction;
}

bool isSameLocalDay(TimePoint first, TimePoint second)
{
    const std::tm a = localParts(first);
    const std::tm b = localParts(second);
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

} // namespace tessivar
