#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"

#include <array>

#include <unicode/uchar.h>

#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TextPattern.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessorPasses.h"

namespace orvanta {
namespace TtsTextPreprocessorPasses {
namespace {

bool isDigitAt(const icu::UnicodeString& text, int32_t index)
{
    return index >= 0 && index < text.length() && u_isdigit(text.char32At(index));
}

// A comma after a digit with exactly three digits after it: "1,250".
bool isThousandsSeparator(const icu::UnicodeString& text, int32_t comma)
{
    return isDigitAt(text, comma - 1) && isDigitAt(text, comma + 1) && isDigitAt(text, comma + 2)
        && isDigitAt(text, comma + 3) && !isDigitAt(text, comma + 4);
}

constexpr int32_t maximumAliasWord = 256;
constexpr int32_t maximumAlias = 512;

struct Abbreviation {
    const char16_t* abbreviation;
    const char16_t* expansion;
};

// "vs." before "vs", so that the period of "vs." goes with it; "etc" before
// "etc.", so that "etc." keeps its period, which often ends the sentence.
constexpr std::array<Abbreviation, 11> commonAbbreviations { {
    { u"vs.", u"versus" },
    { u"vs", u"versus" },
    { u"etc", u"etcetera" },
    { u"etc.", u"etcetera" },
    { u"e.g.", u"for example" },
    { u"i.e.", u"that is" },
    { u"Mr.", u"Mister" },
    { u"Mrs.", u"Missus" },
    { u"Dr.", u"Doctor" },
    { u"Prof.", u"Professor" },
    { u"St.", u"Saint" },
} };

struct AbbreviationPattern {
    TextPattern pattern;
    icu::UnicodeString expansion;
};

// An abbreviation with a period needs nothing after it ("Dr. Smith"); one
// without ends at a word boundary.
std::vector<AbbreviationPattern> compileAbbreviations()
{
    std::vector<AbbreviationPattern> patterns;
    for (const auto& [abbreviation, expansion] : commonAbbreviations) {
        const icu::UnicodeString literal(abbreviation);
        const bool endsWithPeriod = literal.endsWith(u".");
        patterns.push_back(
            { TextPattern(u"\\b" + escapedPattern(literal) + (endsWithPeriod ? u"" : u"\\b"), UREGEX_CASE_INSENSITIVE),
                icu::UnicodeString(expansion) });
    }
    return patterns;
}

icu::UnicodeString trimmed(const icu::UnicodeString& text)
{
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && TextCharacters::isTrimmable(static_cast<char32_t>(text.char32At(start))))
        start += U16_LENGTH(text.char32At(start));
    while (end > start && TextCharacters::isTrimmable(static_cast<char32_t>(text.char32At(end - 1))))
        end -= U16_LENGTH(text.char32At(end - 1));
    return icu::UnicodeString(text, start, end - start);
}

// The end of the text between "(" and a ")" once the white space before the
// ")" is left out. Aliases that share a ")" share it, so it is found once.
class AliasEnd {
public:
    explicit AliasEnd(const icu::UnicodeString& text)
        : m_text(text)
    {
    }

    int32_t before(int32_t closeParenthesis)
    {
        if (closeParenthesis != m_closeParenthesis) {
            m_closeParenthesis = closeParenthesis;
            m_end = closeParenthesis;
            while (m_end > 0 && u_isUWhiteSpace(m_text.char32At(m_end - 1)))
                m_end -= U16_LENGTH(m_text.char32At(m_end - 1));
        }
        return m_end;
    }

private:
    const icu::UnicodeString& m_text;
    int32_t m_closeParenthesis = -1;
    int32_t m_end = -1;
};

// The alias of the text between "(" and ")", trimmed; nothing when there is
// none or it is too long.
std::optional<icu::UnicodeString> aliasBetween(const icu::UnicodeString& text, int32_t start, int32_t end, int32_t last)
{
    if (end <= start)
        return std::nullopt;
    int32_t first = start;
    while (first < end && u_isUWhiteSpace(text.char32At(first)))
        first += U16_LENGTH(text.char32At(first));
    if (first >= last)
        // Only white space: the pattern's alias is its first character.
        return trimmed(icu::UnicodeString(text, start, U16_LENGTH(text.char32At(start))));
    // Counted no further than the limit: a far ")" costs no more than a near one.
    if (text.moveIndex32(first, maximumAlias) < last)
        return std::nullopt;
    return trimmed(icu::UnicodeString(text, first, last - first));
}

} // namespace

icu::UnicodeString removeCommas(const icu::UnicodeString& text)
{
    if (text.indexOf(u',') < 0)
        return text;
    icu::UnicodeString result;
    for (int32_t index = 0; index < text.length(); ++index) {
        const char16_t unit = text.charAt(index);
        if (unit != u',')
            result.append(unit);
        else if (!isThousandsSeparator(text, index) && isDigitAt(text, index - 1) && isDigitAt(text, index + 1))
            result.append(u' ');
    }
    return result;
}

icu::UnicodeString processRanges(const icu::UnicodeString& text)
{
    // Never starting inside a run of digits, and never giving digits back,
    // keeps a long run of digits linear.
    static const TextPattern pattern(u"(?<!\\d)([\\$£€]?\\d++)-([\\$£€]?\\d+)");
    return pattern.replaceAll(text, u"$1 to $2");
}

icu::UnicodeString processCommonAbbreviations(const icu::UnicodeString& text)
{
    static const std::vector<AbbreviationPattern> patterns = compileAbbreviations();
    icu::UnicodeString result = text;
    for (const auto& entry : patterns) {
        const icu::UnicodeString& expansion = entry.expansion;
        result = entry.pattern.rewrite(result, [&](const icu::RegexMatcher& match) {
            UErrorCode status = U_ZERO_ERROR;
            const int32_t end = match.end(status);
            const icu::UnicodeString& input = match.input();
            // An expansion never runs into the next word: "Dr.Smith" reads "Doctor Smith".
            const bool wordFollows = end < input.length() && u_isalnum(input.char32At(end));
            return std::optional(wordFollows ? expansion + u" " : expansion);
        });
    }
    return result;
}

icu::UnicodeString processAliasReplacement(const icu::UnicodeString& text)
{
    if (text.indexOf(u'[') < 0 || text.indexOf(u"](") < 0)
        return text;
    // "[word](alias)": a word of 1 to 256 characters without brackets, an
    // alias of 1 to 512 characters without ")" once the white space around it
    // is left out. Read by hand rather than by a pattern, which would try up
    // to 512 characters again at every bracket of a long text.
    icu::UnicodeString result;
    int32_t copied = 0;
    int32_t closeParenthesis = -1;
    AliasEnd aliasEnd(text);
    for (int32_t open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        int32_t close = open + 1;
        while (close < text.length() && text.charAt(close) != u'[' && text.charAt(close) != u']')
            ++close;
        if (close >= text.length())
            break;
        const int32_t wordLength = text.countChar32(open + 1, close - open - 1);
        if (text.charAt(close) == u'[' || wordLength < 1 || wordLength > maximumAliasWord || close + 1 >= text.length()
            || text.charAt(close + 1) != u'(')
            continue;
        if (closeParenthesis < close + 2)
            closeParenthesis = text.indexOf(u')', close + 2);
        if (closeParenthesis < 0)
            break;
        const auto alias = aliasBetween(text, close + 2, closeParenthesis, aliasEnd.before(closeParenthesis));
        if (!alias)
            continue;
        if (!(alias->length() >= 2 && alias->startsWith(u"/") && alias->endsWith(u"/"))) {
            result.append(text, copied, open - copied).append(*alias);
            copied = closeParenthesis + 1;
        }
        open = closeParenthesis;
    }
    if (copied == 0)
        return text;
    return result.append(text, copied, text.length() - copied);
}

} // namespace TtsTextPreprocessorPasses

namespace TtsTextPreprocessor {

TtsPreprocessingResult preprocessDetailed(std::string_view text)
{
    using namespace TtsTextPreprocessorPasses;
    icu::UnicodeString unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode = removeCommas(unicode);
    unicode = processRanges(unicode);
    unicode = processCurrencies(unicode);
    unicode = processTimes(unicode);
    unicode = processDecimalNumbers(unicode);
    unicode = processUnits(unicode);
    unicode = processCommonAbbreviations(unicode);
    unicode = processAliasReplacement(unicode);
    std::string rewritten;
    unicode.toUTF8String(rewritten);
    auto [finalText, overrides] = processPhoneticReplacement(rewritten);
    return { std::move(finalText), std::move(overrides) };
}

} // namespace TtsTextPreprocessor
} // namespace orvanta
