/*
 * Converts an integer to words with a formatter that each thread builds on first use and then
 * keeps.
 */
#include "Orvanta/Synthesis/Text/NumberSpelling.h"

#include <memory>

#include <unicode/rbnf.h>

namespace orvanta::NumberSpelling {
namespace {

// Formatters are not to be shared between threads.
thread_local std::unique_ptr<icu::RuleBasedNumberFormat> threadFormat;

icu::RuleBasedNumberFormat* spellOutFormat()
{
    // The pointer is stored only on success, so after a failure the next call tries again.
    if (!threadFormat) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("en"), status);
        if (U_FAILURE(status))
            return nullptr;
        threadFormat = std::move(made);
    }
    return threadFormat.get();
}

} // namespace

std::optional<std::string> spelledOut(int64_t value)
{
    icu::RuleBasedNumberFormat* format = spellOutFormat();
    if (format == nullptr)
        return std::nullopt;
    icu::UnicodeString spelled;
    // Negative values are accepted too: -5 gives "minus five".
    format->format(value, spelled);
    std::string text;
    spelled.toUTF8String(text);
    return text;
}

} // namespace orvanta::NumberSpelling
