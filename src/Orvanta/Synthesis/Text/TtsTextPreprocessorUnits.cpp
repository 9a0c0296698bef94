// The unit pass: an abbreviation after a number, in digits or in words,
// becomes the unit's name, singular after exactly one.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include <unicode/uchar.h>

#include "Orvanta/Synthesis/Text/TextPattern.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessorPasses.h"

namespace orvanta::TtsTextPreprocessorPasses {
namespace {

struct Unit {
    const char16_t* abbreviation;
    const char16_t* singular;
    const char16_t* plural;
};

// Where each table ends in the list below: weight, volume, length,
// temperature, time.
constexpr std::array<size_t, 5> tableEnds { 8, 19, 27, 32, 37 };

// Applied table by table, in this order, and entry by entry within a table.
constexpr std::array<Unit, 37> units { {
    // Weight.
    { u"g", u"gram", u"grams" },
    { u"kg", u"kilogram", u"kilograms" },
    { u"mg", u"milligram", u"milligrams" },
    { u"lb", u"pound", u"pounds" },
    { u"lbs", u"pound", u"pounds" },
    { u"oz", u"ounce", u"ounces" },
    { u"t", u"ton", u"tons" },
    { u"ton", u"ton", u"tons" },
    // Volume.
    { u"ml", u"milliliter", u"milliliters" },
    { u"l", u"liter", u"liters" },
    { u"cl", u"centiliter", u"centiliters" },
    { u"dl", u"deciliter", u"deciliters" },
    { u"fl oz", u"fluid ounce", u"fluid ounces" },
    { u"cup", u"cup", u"cups" },
    { u"pt", u"pint", u"pints" },
    { u"qt", u"quart", u"quarts" },
    { u"gal", u"gallon", u"gallons" },
    { u"tsp", u"teaspoon", u"teaspoons" },
    { u"tbsp", u"tablespoon", u"tablespoons" },
    // Length.
    { u"mm", u"millimeter", u"millimeters" },
    { u"cm", u"centimeter", u"centimeters" },
    { u"m", u"meter", u"meters" },
    { u"km", u"kilometer", u"kilometers" },
    { u"in", u"inch", u"inches" },
    { u"ft", u"foot", u"feet" },
    { u"yd", u"yard", u"yards" },
    { u"mi", u"mile", u"miles" },
    // Temperature.
    { u"°C", u"degree Celsius", u"degrees Celsius" },
    { u"°F", u"degree Fahrenheit", u"degrees Fahrenheit" },
    { u"°K", u"degree Kelvin", u"degrees Kelvin" },
    { u"C", u"degree Celsius", u"degrees Celsius" },
    { u"F", u"degree Fahrenheit", u"degrees Fahrenheit" },
    // Time.
    { u"s", u"second", u"seconds" },
    { u"sec", u"second", u"seconds" },
    { u"min", u"minute", u"minutes" },
    { u"hr", u"hour", u"hours" },
    { u"h", u"hour", u"hours" },
} };

constexpr std::array<const char16_t*, 34> numberWords { u"zero", u"one", u"two", u"three", u"four", u"five", u"six",
    u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen", u"sixteen",
    u"seventeen", u"eighteen", u"nineteen", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy", u"eighty",
    u"ninety", u"hundred", u"thousand", u"million", u"billion", u"trillion", u"point" };

// "in" is the preposition when a word follows it ("1 in 10"), and always after
// number words ("one in ten").
bool isPreposition(const Unit& unit)
{
    return icu::UnicodeString(unit.abbreviation) == u"in";
}

// "1990s" and "the 90s" are decades, not seconds.
bool isDecade(const Unit& unit, const icu::RegexMatcher& match)
{
    UErrorCode status = U_ZERO_ERROR;
    if (icu::UnicodeString(unit.abbreviation) != u"s")
        return false;
    const icu::UnicodeString value = match.group(1, status);
    const icu::UnicodeString whole = match.group(status);
    if (!value.endsWith(u"0") || value.indexOf(u'.') >= 0 || whole.length() != value.length() + 1)
        return false;
    const int32_t start = match.start(status);
    const icu::UnicodeString before = match.input().tempSubString(std::max(0, start - 4), std::min(start, 4));
    return value.length() == 4 || before.endsWith(u"'") || before.endsWith(u"\u2019") || before.endsWith(u"the ")
        || before.endsWith(u"The ");
}

// Longest first, so that no word stops short inside a longer one ("six" in
// "sixty"); with the possessive repeat a long run of number words stays linear.
icu::UnicodeString numberWordAlternatives()
{
    std::vector<icu::UnicodeString> words(numberWords.begin(), numberWords.end());
    std::stable_sort(
        words.begin(), words.end(), [](const auto& left, const auto& right) { return left.length() > right.length(); });
    icu::UnicodeString alternatives;
    for (const auto& word : words)
        alternatives += (alternatives.isEmpty() ? u"" : u"|") + escapedPattern(word);
    return alternatives;
}

// A run of number words, taken whole from its first word, with the unit after
// it when there is one: a run without a unit is passed over in one step
// instead of being tried again from each of its later words, which cost the
// square of a long run's length.
icu::UnicodeString numberWordRun(const icu::UnicodeString& words)
{
    return u"(?:" + words + u")(?:\\s+(?:" + words + u"))*+";
}

// One pattern for the digits and one for the number words before any unit of
// a table; the abbreviation found tells the entry. Each abbreviation must end
// at a word boundary, so no two entries of a table can match at one place and
// one search serves them all.
struct TablePatterns {
    size_t begin;
    size_t end;
    TextPattern afterDigits;
    TextPattern afterWords;
};

icu::UnicodeString abbreviationAlternatives(size_t begin, size_t end, bool afterWords)
{
    icu::UnicodeString alternatives;
    for (size_t index = begin; index < end; ++index) {
        const Unit& unit = units[index];
        if (afterWords && isPreposition(unit))
            continue;
        alternatives += (alternatives.isEmpty() ? u"" : u"|") + escapedPattern(unit.abbreviation) + u"\\b"
            + (isPreposition(unit) ? u"(?!\\s*[\\p{L}\\p{N}])" : u"");
    }
    return alternatives;
}

std::vector<TablePatterns> compileTables()
{
    const icu::UnicodeString run = numberWordRun(numberWordAlternatives());
    std::vector<TablePatterns> tables;
    size_t begin = 0;
    for (size_t end : tableEnds) {
        tables.push_back({ begin, end,
            TextPattern(u"\\b(\\d++(?:\\.\\d+)?)\\s*(" + abbreviationAlternatives(begin, end, false) + u")"),
            TextPattern(u"\\b(" + run + u")(?:\\s+(" + abbreviationAlternatives(begin, end, true) + u"))?",
                UREGEX_CASE_INSENSITIVE) });
        begin = end;
    }
    return tables;
}

const Unit& unitOf(const TablePatterns& table, const icu::UnicodeString& abbreviation)
{
    for (size_t index = table.begin; index < table.end; ++index) {
        if (abbreviation == units[index].abbreviation)
            return units[index];
    }
    for (size_t index = table.begin; index < table.end; ++index) {
        if (abbreviation.caseCompare(units[index].abbreviation, U_FOLD_CASE_DEFAULT) == 0)
            return units[index];
    }
    return units[table.begin];
}

// Read in the C locale, whatever the process's locale says.
bool isOne(const icu::UnicodeString& value)
{
    std::string text;
    value.toUTF8String(text);
    double number = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, number);
    return parsed.ec == std::errc() && parsed.ptr == end && number == 1.0;
}

icu::UnicodeString unitsAfterDigits(const icu::UnicodeString& text, const TablePatterns& table)
{
    return table.afterDigits.rewrite(text, [&](const icu::RegexMatcher& match) -> std::optional<icu::UnicodeString> {
        UErrorCode status = U_ZERO_ERROR;
        const Unit& unit = unitOf(table, match.group(2, status));
        if (isDecade(unit, match))
            return std::nullopt;
        const icu::UnicodeString value = match.group(1, status);
        return value + u" " + (isOne(value) ? unit.singular : unit.plural);
    });
}

icu::UnicodeString unitsAfterWords(const icu::UnicodeString& text, const TablePatterns& table)
{
    return table.afterWords.rewrite(text, [&](const icu::RegexMatcher& match) -> std::optional<icu::UnicodeString> {
        UErrorCode status = U_ZERO_ERROR;
        if (match.start(2, status) < 0)
            return std::nullopt;
        const Unit& unit = unitOf(table, match.group(2, status));
        const icu::UnicodeString words = match.group(1, status);
        const bool one = words.caseCompare(u"one", U_FOLD_CASE_DEFAULT) == 0;
        return words + u" " + (one ? unit.singular : unit.plural);
    });
}

} // namespace

icu::UnicodeString processUnits(const icu::UnicodeString& text)
{
    static const std::vector<TablePatterns> tables = compileTables();
    icu::UnicodeString result = text;
    for (const auto& table : tables)
        result = unitsAfterWords(unitsAfterDigits(result, table), table);
    return result;
}

} // namespace orvanta::TtsTextPreprocessorPasses
