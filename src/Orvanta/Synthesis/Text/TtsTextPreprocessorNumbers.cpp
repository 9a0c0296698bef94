// The passes that read numbers: currency amounts, clock times and decimals.
#include <array>
#include <charconv>
#include <memory>
#include <string>

#include <unicode/uchar.h>

#include "Orvanta/Synthesis/Text/NumberSpelling.h"
#include "Orvanta/Synthesis/Text/TextPattern.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessorPasses.h"

namespace orvanta::TtsTextPreprocessorPasses {
namespace {

// One currency's symbol and spoken names. The symbol fits in a single UTF-16 unit, and
// readCurrency relies on that when it cuts exactly one unit off the front of an amount.
struct Currency {
    char16_t symbol;
    const char16_t* bill;
    const char16_t* bills;
    const char16_t* cent;
    const char16_t* cents;
};

// A symbol added here must also go into the character classes in processCurrencies, or its amounts
// never reach readCurrency.
constexpr std::array<Currency, 3> currencies { {
    { u'$', u"dollar", u"dollars", u"cent", u"cents" },
    { u'£', u"pound", u"pounds", u"penny", u"pence" },
    { u'€', u"euro", u"euros", u"cent", u"cents" },
} };

// Indexed by digit value in readDecimal, so the order must stay zero to nine.
constexpr std::array<const char16_t*, 10> digitNames { u"zero", u"one", u"two", u"three", u"four", u"five", u"six",
    u"seven", u"eight", u"nine" };

const Currency* currencyOf(char16_t symbol)
{
    for (const auto& currency : currencies) {
        if (currency.symbol == symbol)
            return &currency;
    }
    return nullptr;
}

// An optional sign and ASCII digits into a signed 64-bit integer.
std::optional<int64_t> parseInteger(const icu::UnicodeString& text)
{
    std::string digits;
    text.toUTF8String(digits);
    // from_chars takes a leading minus but no plus, so the plus goes first. It must go before end
    // is computed, because erase shortens the string.
    if (digits.starts_with('+'))
        digits.erase(0, 1);
    int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto parsed = std::from_chars(digits.data(), end, value);
    // The whole text has to be consumed: "12a" stops early and gives nothing, as do empty text and
    // a value outside the 64-bit range.
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return value;
}

icu::UnicodeString number(int64_t value)
{
    return icu::UnicodeString::fromUTF8(std::to_string(value));
}

icu::UnicodeString amountOf(int64_t count, const char16_t* one, const char16_t* many)
{
    return number(count) + u" " + (count == 1 ? one : many);
}

// The reading of "W" or "W.F" in one currency.
icu::UnicodeString readAmount(
    const Currency& currency, const icu::UnicodeString& whole, const std::optional<icu::UnicodeString>& fraction)
{
    // The value only steers the wording, while the digits are copied from the text. A whole part
    // too large for 64 bits therefore keeps its digits and takes the plural.
    const auto wholeValue = parseInteger(whole);
    const bool wholeIsOne = wholeValue == 1;
    icu::UnicodeString bills = whole + u" " + (wholeIsOne ? currency.bill : currency.bills);
    if (!fraction)
        return bills;
    // "$1.125" becomes "1.125 dollars", plural even though the whole part is one.
    if (fraction->length() > 2)
        // Not cents: left as a decimal for the decimal pass to read.
        return whole + u"." + *fraction + u" " + currency.bills;
    // One digit is tenths: "$5.5" is five dollars and fifty cents.
    const int64_t cents = parseInteger(*fraction).value_or(0) * (fraction->length() == 1 ? 10 : 1);
    // "$5.00" reads as "5 dollars", with no cents phrase.
    if (cents == 0)
        return bills;
    icu::UnicodeString centPhrase = amountOf(cents, currency.cent, currency.cents);
    // "$0.50" reads as "50 cents"; "$0.00" has already returned above as "0 dollars".
    if (wholeValue == 0)
        return centPhrase;
    return bills + u" and " + centPhrase;
}

std::optional<icu::UnicodeString> readCurrency(const icu::UnicodeString& amount)
{
    const Currency* currency = currencyOf(amount.charAt(0));
    if (currency == nullptr)
        return std::nullopt;
    icu::UnicodeString rest = amount.tempSubString(1);
    // A magnitude word is read before the unit: "$2.5 million" is 2.5 million dollars.
    if (const int32_t space = rest.indexOf(u' '); space >= 0)
        return rest + u" " + currency->bills;
    const int32_t point = rest.indexOf(u'.');
    if (point < 0)
        return readAmount(*currency, rest, std::nullopt);
    return readAmount(*currency, rest.tempSubString(0, point), rest.tempSubString(point + 1));
}

std::optional<icu::UnicodeString> readTime(const icu::UnicodeString& time)
{
    const int32_t colon = time.indexOf(u':');
    const auto hour = parseInteger(time.tempSubString(0, colon));
    const auto minute = parseInteger(time.tempSubString(colon + 1));
    if (colon < 0 || !hour || !minute)
        return std::nullopt;
    if (*minute == 0)
        return number(*hour) + u" o'clock";
    // Parsing drops the leading zero of "05", so "oh" stands in for it; "3:30" needs none and
    // reads "3 30".
    if (*minute < 10)
        return number(*hour) + u" oh " + number(*minute);
    return number(*hour) + u" " + number(*minute);
}

std::optional<icu::UnicodeString> readDecimal(const icu::RegexMatcher& match)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decimal = match.group(status);
    const int32_t point = decimal.indexOf(u'.');
    if (point < 0 || decimal.indexOf(u'.', point + 1) >= 0)
        return std::nullopt;
    icu::UnicodeString whole = decimal.tempSubString(0, point);
    // The whole part is empty when the point follows a letter, as in "x.5", since the pattern's
    // word boundary needs a word character before the point. A whole part that cannot be spelled
    // keeps its digits.
    if (!whole.isEmpty())
        whole = spelledOut(whole).value_or(whole);
    icu::UnicodeString digits;
    // Digits are named one at a time, so zeros in the fraction survive: "3.05" becomes "three
    // point zero five".
    for (int32_t index = point + 1; index < decimal.length(); ++index) {
        const char16_t digit = decimal.charAt(index);
        // ICU's \d also matches decimal digits of other scripts; this check keeps the index within
        // digitNames.
        if (digit < u'0' || digit > u'9')
            continue;
        if (!digits.isEmpty())
            digits.append(u' ');
        digits.append(digitNames[digit - u'0']);
    }
    icu::UnicodeString reading = whole + u" point " + digits;
    const int32_t end = match.end(status);
    const icu::UnicodeString& input = match.input();
    // The pattern lets a letter follow the digits directly. Without this space "3.5kg" would
    // become "three point fivekg", and processUnits could not find the unit, since it wants white
    // space after number words.
    if (end < input.length() && u_hasBinaryProperty(input.char32At(end), UCHAR_ALPHABETIC))
        reading.append(u' ');
    return reading;
}

} // namespace

std::optional<icu::UnicodeString> spelledOut(const icu::UnicodeString& digits)
{
    const auto value = parseInteger(digits);
    const auto spelled = value ? NumberSpelling::spelledOut(*value) : std::nullopt;
    if (!spelled)
        return std::nullopt;
    return icu::UnicodeString::fromUTF8(*spelled);
}

icu::UnicodeString processCurrencies(const icu::UnicodeString& text)
{
    // Commas must be gone by now, or "$1,250" would match only as "$1". The magnitude group
    // repeats so that "$3 hundred million" is taken whole, and the closing word boundary gives up
    // a magnitude that merely begins a longer word, as in "millionaire".
    static const TextPattern pattern(u"[\\$£€]\\d+(?:\\.\\d+)?(?:\\ hundred|\\ thousand|\\ (?:[bm]|tr)illion)*\\b"
                                     u"|[\\$£€]\\d+\\.\\d\\d?\\b");
    return pattern.rewrite(text, [](const icu::RegexMatcher& match) {
        UErrorCode status = U_ZERO_ERROR;
        return readCurrency(match.group(status));
    });
}

icu::UnicodeString processTimes(const icu::UnicodeString& text)
{
    // Hours run from 1 to 12 without a leading zero and minutes from 00 to 59, so "13:05" and
    // "09:30" do not match.
    static const TextPattern pattern(u"\\b(?:[1-9]|1[0-2]):[0-5]\\d\\b");
    return pattern.rewrite(text, [](const icu::RegexMatcher& match) {
        UErrorCode status = U_ZERO_ERROR;
        return readTime(match.group(status));
    });
}

// Has to run after processCurrencies, which needs amounts still in digits and leaves those with
// more than two fraction digits for this pass.
icu::UnicodeString processDecimalNumbers(const icu::UnicodeString& text)
{
    // Followed by white space, a letter, the end, or a sentence's last mark.
    static const TextPattern pattern(u"\\b\\d*\\.\\d+(?=\\s|[a-zA-Z]|$|[.!?](?:\\s|$))");
    return pattern.rewrite(text, readDecimal);
}

} // namespace orvanta::TtsTextPreprocessorPasses
