/*
 * Cuts, classifies and normalises UTF-8 text with ICU's Unicode data. characters yields
 * user-perceived characters as views, scalars yields code points, and the predicates take one or
 * the other. Views returned here point into the caller's text, which must outlive them. The break
 * iterator is kept per thread and reused; the other functions hold no state of their own.
 */
#include "Orvanta/Synthesis/Text/TextCharacters.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "Platform/Base/UnicodeText.h"

namespace orvanta::TextCharacters {
namespace {

// Ill-formed bytes become U+FFFD here, which is what makes the output of validNfc well-formed.
icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// ICU owns the normaliser and shares it, so it is returned by reference and must not be deleted.
const icu::Normalizer2& nfcNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        throw std::runtime_error("Unicode normalisation data is missing");
    return *normalizer;
}

std::unique_ptr<icu::BreakIterator> makeCharacterBreaks()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made)
        throw std::runtime_error("Unicode break rules are missing");
    return made;
}

// One per thread: break iterators keep the text they walk.
thread_local std::unique_ptr<icu::BreakIterator> threadCharacterBreaks;

icu::BreakIterator& characterBreaks()
{
    // If making the iterator throws, the pointer stays null and the next call on this thread tries
    // again.
    if (!threadCharacterBreaks)
        threadCharacterBreaks = makeCharacterBreaks();
    return *threadCharacterBreaks;
}

template <typename Test> bool everyScalar(std::string_view character, Test test)
{
    for (char32_t scalar : scalars(character)) {
        if (!test(scalar))
            return false;
    }
    // Empty text fails the test, although no scalar in it did.
    return !character.empty();
}

} // namespace

// Composes the text, for example "e" plus U+0301 into U+00E9, and always re-encodes it. If ICU
// fails to normalise, the result is still valid UTF-8, only not composed.
std::string validNfc(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfcNormalizer().normalize(toUnicode(text), status);
    std::string result;
    (U_SUCCESS(status) ? normalized : toUnicode(text)).toUTF8String(result);
    return result;
}

// Text that is already normalised comes back byte for byte, which saves the re-encoding; validNfc
// is the one that re-encodes in every case.
std::string nfc(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto unicode = toUnicode(text);
    if (nfcNormalizer().isNormalized(unicode, status) && U_SUCCESS(status))
        return std::string(text);
    return validNfc(text);
}

bool isAscii(std::string_view text)
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // for ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    if (text.empty())
        return result;
    if (isAscii(text)) {
        // Every ASCII character is a cluster of its own, but for CR LF.
        result.reserve(text.size());
        for (size_t offset = 0; offset < text.size(); ++offset) {
            // "a\r\nb" gives three views, "a", "\r\n" and "b"; the extra step below passes over
            // the line feed already taken.
            const bool crlf = text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n';
            result.push_back(text.substr(offset, crlf ? 2 : 1));
            offset += crlf ? 1 : 0;
        }
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    icu::BreakIterator& breaks = characterBreaks();
    // ICU calls do nothing once status holds an error, so the single check after this one also
    // covers opening the text.
    breaks.setText(utext, status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        // Without break rules the text is cut at code points instead, so no bytes are lost but a
        // base letter and its combining mark come apart.
        for (size_t offset = 0; offset < text.size();) {
            const size_t start = offset;
            UChar32 scalar;
            U8_NEXT(text.data(), offset, text.size(), scalar);
            result.push_back(text.substr(start, offset - start));
        }
        return result;
    }
    // Positions are byte offsets, because the iterator walks the UTF-8 directly: "né" has the
    // boundaries 0, 1 and 3 and gives views of 1 and 2 bytes.
    int32_t start = breaks.first();
    for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE; end = breaks.next()) {
        result.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        start = end;
    }
    // The iterator keeps a pointer to the text; leave it on an empty one.
    breaks.setText(icu::UnicodeString());
    utext_close(utext);
    return result;
}

std::u32string scalars(std::string_view text)
{
    std::u32string result;
    // The byte count is an upper bound, as each scalar takes at least one byte.
    result.reserve(text.size());
    for (size_t offset = 0; offset < text.size();) {
        UChar32 scalar;
        U8_NEXT(text.data(), offset, text.size(), scalar);
        result.push_back(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return result;
}

// Surrogates and values above U+10FFFF cannot be encoded and give U+FFFD.
std::string utf8(char32_t scalar)
{
    char bytes[U8_MAX_LENGTH];
    size_t length = 0;
    UBool failed = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, static_cast<UChar32>(scalar), failed);
    return failed ? std::string("\uFFFD") : std::string(bytes, length);
}

// Returns 0 for empty text, the same as for a real NUL, so the predicates below test for emptiness
// themselves.
char32_t firstScalar(std::string_view character)
{
    if (character.empty())
        return 0;
    size_t offset = 0;
    UChar32 scalar;
    U8_NEXT(character.data(), offset, character.size(), scalar);
    return scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar);
}

// The first scalar decides, so "e" followed by a combining accent is a letter.
bool isLetter(std::string_view character)
{
    return !character.empty() && u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

// Wider than isDecimalDigit: "½" has a numeric value and passes here, but is no decimal digit.
bool isNumber(std::string_view character)
{
    return !character.empty()
        && u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhiteSpace(std::string_view character)
{
    return !character.empty() && u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_WHITE_SPACE);
}

bool isEmoji(std::string_view character)
{
    for (char32_t scalar : scalars(character)) {
        const auto c = static_cast<UChar32>(scalar);
        if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) || u_hasBinaryProperty(c, UCHAR_EMOJI))
            return true;
    }
    return false;
}

// Each scalar has to be a mark, so a letter with an accent does not pass.
bool isCombiningMarks(std::string_view character)
{
    return everyScalar(character, [](char32_t scalar) { return (U_GET_GC_MASK(scalar) & U_GC_M_MASK) != 0; });
}

// Goes by general category, not by the alphabetic property that isLetter uses: the Roman numeral
// U+2163 is alphabetic but is neither a letter nor a mark here.
bool isLetterOrMark(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool isDecimalDigit(char32_t scalar)
{
    return u_charType(static_cast<UChar32>(scalar)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isTrimmable(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85
        || (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_Z_MASK) != 0;
}

// Returns a view into text, cut at whole code points; ill-formed bytes stop the trimming. "  a "
// gives start 2, then end 1 within the remaining "a ". When everything is trimmable, rest is empty
// and so is the result.
std::string_view trimmed(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t next = start;
        UChar32 scalar;
        U8_NEXT(text.data(), next, text.size(), scalar);
        if (scalar < 0 || !isTrimmable(static_cast<char32_t>(scalar)))
            break;
        start = next;
    }
    // Backwards from the end, over the part after start only.
    const std::string_view rest = text.substr(start);
    auto end = static_cast<int32_t>(rest.size());
    while (end > 0) {
        int32_t previous = end;
        const int32_t scalar = platform::codePointBefore(rest, 0, previous);
        if (scalar < 0 || !isTrimmable(static_cast<char32_t>(scalar)))
            break;
        end = previous;
    }
    return rest.substr(0, static_cast<size_t>(end));
}

std::string lowercased(std::string_view text)
{
    // Only pure ASCII takes the short way below, where shifting A to Z is enough and does not
    // depend on a locale.
    if (!isAscii(text))
        return platform::lowercased(text);
    std::string lowered(text);
    for (char& c : lowered)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lowered;
}

} // namespace orvanta::TextCharacters
