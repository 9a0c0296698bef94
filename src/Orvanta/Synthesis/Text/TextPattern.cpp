/*
 * Compiles one ICU regular expression in the constructor and runs it through a new matcher for
 * each call, so the search position lives in the matcher and the pattern is only read. Compile
 * errors and matcher creation errors throw, while an error during a search ends it without
 * throwing. Offsets throughout are UTF-16 code units.
 */
#include "Orvanta/Synthesis/Text/TextPattern.h"

#include <stdexcept>
#include <string>

namespace orvanta {
namespace {

// The matcher refers to the text rather than copying it, so the text must outlive the matcher.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        throw std::runtime_error(std::string("Cannot search the text: ") + u_errorName(status));
    return matcher;
}

} // namespace

TextPattern::TextPattern(const icu::UnicodeString& source, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    m_pattern.reset(icu::RegexPattern::compile(source, flags, parseError, status));
    if (U_FAILURE(status) || !m_pattern) {
        std::string text;
        source.toUTF8String(text);
        throw std::logic_error("Cannot compile the pattern " + text + ": " + u_errorName(status));
    }
}

// Searches for the pattern anywhere in the text, not for a match of the whole; a failed search
// counts as no match.
bool TextPattern::matches(const icu::UnicodeString& text) const
{
    UErrorCode status = U_ZERO_ERROR;
    return matcherFor(*m_pattern, text)->find(0, status) && U_SUCCESS(status);
}

icu::UnicodeString TextPattern::rewrite(const icu::UnicodeString& text, const Replacement& replacement) const
{
    auto matcher = matcherFor(*m_pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result;
    int32_t copied = 0;
    bool replacedAny = false;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        std::optional<icu::UnicodeString> replaced = replacement(*matcher);
        // Since copied stays put, a declined match goes out unchanged with the next stretch of
        // plain text. After an ICU error the next find returns false, which ends the loop.
        if (!replaced || U_FAILURE(status))
            continue;
        result.append(text, copied, start - copied);
        result.append(*replaced);
        copied = end;
        replacedAny = true;
    }
    if (!replacedAny)
        return text;
    result.append(text, copied, text.length() - copied);
    return result;
}

icu::UnicodeString TextPattern::replaceAll(const icu::UnicodeString& text, const icu::UnicodeString& replacement) const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = matcherFor(*m_pattern, text)->replaceAll(replacement, status);
    return U_SUCCESS(status) ? result : text;
}

icu::UnicodeString escapedPattern(const icu::UnicodeString& literal)
{
    static const icu::UnicodeString metacharacters(u"\\^$.|?*+()[]{}- #&~");
    icu::UnicodeString escaped;
    for (int32_t index = 0; index < literal.length();) {
        const UChar32 scalar = literal.char32At(index);
        // The cast keeps only the low 16 bits, so U+10024 would look like "$"; the bound below
        // 0x80 rules that out.
        if (metacharacters.indexOf(static_cast<char16_t>(scalar)) >= 0 && scalar < 0x80)
            escaped.append(u'\\');
        escaped.append(scalar);
        index += U16_LENGTH(scalar);
    }
    return escaped;
}

} // namespace orvanta
