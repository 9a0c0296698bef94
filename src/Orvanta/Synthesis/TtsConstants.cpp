/*
 * Builds the bracket set and the white-space pattern as function-local statics: each is made on
 * the first call, once even when several threads call together, and then shared by reference.
 */
#include "Orvanta/Synthesis/TtsConstants.h"

#include <memory>
#include <stdexcept>

namespace orvanta::TtsConstants {
namespace {

std::unique_ptr<icu::RegexPattern> compileWhitespacePattern()
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\s+"), 0, parseError, status));
    // ICU reports failure through status and does not throw. The throw here leaves the static in
    // whitespacePattern unset, so the next call compiles again.
    if (U_FAILURE(status) || !pattern)
        throw std::runtime_error(std::string("Cannot compile the white-space pattern: ") + u_errorName(status));
    return pattern;
}

} // namespace

const std::set<std::string, std::less<>>& delimiterCharacters()
{
    static const std::set<std::string, std::less<>> characters { "(", ")", "[", "]", "{", "}" };
    return characters;
}

bool isDelimiterCharacter(std::string_view character)
{
    return delimiterCharacters().contains(character);
}

const icu::RegexPattern& whitespacePattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = compileWhitespacePattern();
    return *pattern;
}

} // namespace orvanta::TtsConstants
