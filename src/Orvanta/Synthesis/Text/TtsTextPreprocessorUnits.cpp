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

struct UnitPatterns {
    const Unit* unit;
    TextPattern afterDigits;
    std::optional<TextPattern> afterWords;
};

std::vector<UnitPatterns> compileUnits()
{
    const icu::UnicodeString words = numberWordAlternatives();
    std::vector<UnitPatterns> patterns;
    for (const auto& unit : units) {
        const icu::UnicodeString abbreviation = escapedPattern(unit.abbreviation);
        const icu::UnicodeString prepositionGuard = isPreposition(unit) ? u"(?!\\s*[\\p{L}\\p{N}])" : u"";
        std::optional<TextPattern> afterWords;
        if (!isPreposition(unit))
            afterWords.emplace(u"\\b((?:" + words + u")(?:\\s+(?:" + words + u"))*+)\\s+" + abbreviation + u"\\b",
                UREGEX_CASE_INSENSITIVE);
        patterns.push_back(
            { &unit, TextPattern(u"\\b(\\d+(?:\\.\\d+)?)\\s*" + abbreviation + u"\\b" + prepositionGuard),
                std::move(afterWords) });
    }
    return patterns;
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

icu::UnicodeString unitsAfterDigits(const icu::UnicodeString& text, const UnitPatterns& patterns)
{
    return patterns.afterDigits.rewrite(text, [&](const icu::RegexMatcher& match) -> std::optional<icu::UnicodeString> {
        if (isDecade(*patterns.unit, match))
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString value = match.group(1, status);
        return value + u" " + (isOne(value) ? patterns.unit->singular : patterns.unit->plural);
    });
}

icu::UnicodeString unitsAfterWords(const icu::UnicodeString& text, const UnitPatterns& patterns)
{
    return patterns.afterWords->rewrite(text, [&](const icu::RegexMatcher& match) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString words = match.group(1, status);
        const bool one = words.caseCompare(u"one", U_FOLD_CASE_DEFAULT) == 0;
        return std::optional(words + u" " + (one ? patterns.unit->singular : patterns.unit->plural));
    });
}

} // namespace

icu::UnicodeString processUnits(const icu::UnicodeString& text)
{
    static const std::vector<UnitPatterns> patterns = compileUnits();
    icu::UnicodeString result = text;
    icu::UnicodeString folded = icu::UnicodeString(text).foldCase();
    for (const auto& unitPatterns : patterns) {
        const icu::UnicodeString abbreviation(unitPatterns.unit->abbreviation);
        // Most abbreviations are absent from most texts; looking first is cheaper than searching.
        if (folded.indexOf(icu::UnicodeString(abbreviation).foldCase()) < 0)
            continue;
        const icu::UnicodeString before = result;
        if (result.indexOf(abbreviation) >= 0)
            result = unitsAfterDigits(result, unitPatterns);
        if (unitPatterns.afterWords)
            result = unitsAfterWords(result, unitPatterns);
        if (result != before)
            folded = icu::UnicodeString(result).foldCase();
    }
    return result;
}

} // namespace orvanta::TtsTextPreprocessorPasses
