/*
 * Decides a row's contents from plain values, with no state of its own: the same item, personas
 * and times give the same answer. The time text walks a table of units from the largest down, so
 * the order of that table matters.
 */
#include "TessivarUI/Popover/TranscriptRowModel.h"

#include "Platform/Base/UnicodeText.h"

#include <array>
#include <cstdint>

namespace tessivar {
namespace {

struct TimeUnit {
    std::int64_t seconds;
    const char* singular;
    const char* plural;
};

constexpr std::int64_t minute = 60;
constexpr std::int64_t hour = 60 * minute;
constexpr std::int64_t day = 24 * hour;

// Largest first; a month is 30 days and a year 365.
constexpr std::array<TimeUnit, 7> units { {
    { 365 * day, "year", "years" },
    { 30 * day, "month", "months" },
    { 7 * day, "week", "weeks" },
    { day, "day", "days" },
    { hour, "hour", "hours" },
    { minute, "minute", "minutes" },
    { 1, "second", "seconds" },
} };

} // namespace

// The character count comes last, so it is skipped when an earlier test already decides. A plain
// text of exactly 80 characters is not expandable, one of 81 is.
bool isExpandable(const TranscriptItem& item)
{
    return item.originalText.has_value() || item.text.find('\n') != std::string::npos
        || platform::characterCount(item.text) > collapsedCharacterLimit;
}

std::optional<Persona> badgePersona(const TranscriptItem& item, std::span<const Persona> personas)
{
    if (!item.originalText || !item.personaId)
        return std::nullopt;
    for (const Persona& persona : personas) {
        if (persona.id == *item.personaId)
            return persona;
    }
    // An id that matches no persona in the list gives no badge, and the row is shown without one.
    return std::nullopt;
}

std::string badgeText(const Persona& persona)
{
    if (persona.emoji && !persona.emoji->empty())
        return *persona.emoji + " " + persona.name;
    return persona.name;
}

std::string relativeTimeText(std::chrono::system_clock::time_point moment, std::chrono::system_clock::time_point now)
{
    // The cast cuts towards zero, so a moment half a second ahead counts as 0 and reads as past.
    const auto difference = std::chrono::duration_cast<std::chrono::seconds>(now - moment).count();
    const bool past = difference >= 0;
    const std::int64_t distance = past ? difference : -difference;
    // A distance of 0 is below every unit, so the seconds are the starting choice and the text
    // becomes "0 seconds ago".
    const TimeUnit* chosen = &units.back();
    for (const TimeUnit& unit : units) {
        if (distance >= unit.seconds) {
            chosen = &unit;
            break;
        }
    }
    // Whole units only, the rest is dropped: 7500 seconds choose the hour, 7500 / 3600 gives 2,
    // and the text is "2 hours ago".
    const std::int64_t count = distance / chosen->seconds;
    const std::string amount = std::to_string(count) + " " + (count == 1 ? chosen->singular : chosen->plural);
    return past ? amount + " ago" : "in " + amount;
}

} // namespace tessivar
