// The passes of the text preprocessor, each from text to text, in the order
// preprocessDetailed runs them. Apart so that each can be read, and tested,
// on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "Orvanta/Synthesis/Text/TtsPhoneticOverride.h"

namespace orvanta::TtsTextPreprocessorPasses {

// Thousands separators go; a comma between other digits becomes a space, so
// that "1,2,3" stays three numbers; every other comma goes.
icu::UnicodeString removeCommas(const icu::UnicodeString& text);
// "10-20" -> "10 to 20".
icu::UnicodeString processRanges(const icu::UnicodeString& text);
// "$1,250.50" -> "1250 dollars and 50 cents"; "$2.5 million" -> "2.5 million dollars".
icu::UnicodeString processCurrencies(const icu::UnicodeString& text);
// "3:05" -> "3 oh 5".
icu::UnicodeString processTimes(const icu::UnicodeString& text);
// "3.14" -> "three point one four".
icu::UnicodeString processDecimalNumbers(const icu::UnicodeString& text);
// "5kg" -> "5 kilograms", "two KM" -> "two kilometers", for every unit table.
icu::UnicodeString processUnits(const icu::UnicodeString& text);
// "vs" -> "versus", "Dr. Smith" -> "Doctor Smith".
icu::UnicodeString processCommonAbbreviations(const icu::UnicodeString& text);
// "[NASA](nasa)" -> "nasa"; markup whose alias is "/…/" is left for the next pass.
icu::UnicodeString processAliasReplacement(const icu::UnicodeString& text);

struct PhoneticReplacement {
    std::string text;
    std::vector<TtsPhoneticOverride> overrides;
};

// "[tomato](/təˈmeɪtoʊ/)" -> "tomato" and an override naming its word index.
PhoneticReplacement processPhoneticReplacement(std::string_view text);

// The integer in English words ("3" -> "three"); nothing when it does not parse.
std::optional<icu::UnicodeString> spelledOut(const icu::UnicodeString& digits);

} // namespace orvanta::TtsTextPreprocessorPasses
