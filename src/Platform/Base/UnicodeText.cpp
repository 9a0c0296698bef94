/*
 * Works on UTF-8 text in two ways. Counting, cutting and lower-casing convert to ICU's UTF-16
 * string first, and the first two then walk its grapheme boundaries. Validation, trimming and
 * splitting stay on the original bytes, so what they return is an unchanged part of the input.
 */
#include "Platform/Base/UnicodeText.h"

#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace platform {
namespace {

// Ill-formed bytes become U+FFFD here, so text that goes through this and back can differ from the
// input.
icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The iterator refers to text without owning it, so text must outlive it and stay unchanged. Null
// when ICU cannot create one; callers check for that.
std::unique_ptr<icu::BreakIterator> characterIterator(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return nullptr;
    iterator->setText(text);
    return iterator;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t index = 0; index < length;) {
        UChar32 character = 0;
        // Moves index past the sequence it reads, which is why the loop has no step of its own.
        U8_NEXT(bytes, index, length, character);
        if (character < 0)
            return false;
    }
    return true;
}

std::size_t characterCount(std::string_view text)
{
    const auto unicode = toUnicode(text);
    auto iterator = characterIterator(unicode);
    // Falls back to code points: "e" followed by U+0301 then counts as 2 instead of 1.
    if (!iterator)
        return static_cast<std::size_t>(unicode.countChar32());
    std::size_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::string characterPrefix(std::string_view text, std::size_t count)
{
    const auto unicode = toUnicode(text);
    auto iterator = characterIterator(unicode);
    if (!iterator)
        return std::string(text);
    // Offsets are UTF-16 units. For "e", U+0301, "x" and a count of 1, next() gives 2, so the
    // accent stays with its letter. A count of 0 leaves end at 0; one past the last cluster keeps
    // the whole text.
    int32_t end = iterator->first();
    for (std::size_t taken = 0; taken < count; ++taken) {
        int32_t next = iterator->next();
        if (next == icu::BreakIterator::DONE)
            break;
        end = next;
    }
    return toUtf8(unicode.tempSubString(0, end));
}

std::string lowercased(std::string_view text)
{
    auto unicode = toUnicode(text);
    // The root locale turns "I" into "i" even where the user's language has a dotless form.
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string trimmed(std::string_view text)
{
    // Walk code points from both ends; invalid bytes count as content.
    auto isSpaceAt = [&](int32_t offset, int32_t& next) {
        UChar32 codePoint;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), codePoint);
        next = offset;
        return codePoint >= 0 && u_hasBinaryProperty(codePoint, UCHAR_WHITE_SPACE);
    };
    int32_t start = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (start < length) {
        int32_t next;
        if (!isSpaceAt(start, next))
            break;
        start = next;
    }
    int32_t end = length;
    // Text of white space alone has start at length already, so this loop does not run and the
    // result is empty.
    while (end > start) {
        int32_t previous = end;
        const int32_t codePoint = codePointBefore(text, start, previous);
        if (codePoint < 0 || !u_hasBinaryProperty(codePoint, UCHAR_WHITE_SPACE))
            break;
        // Taken over only once the code point proved to be white space, so the last content
        // character stays whole.
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::vector<std::string> splitAtSpaces(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        // Steps past the space, or past the end to stop the loop. For "a  b" start goes 0, 2, 3,
        // 5, and the empty piece at 2 is dropped.
        start = end + 1;
    }
    return pieces;
}

// The caller must pass an end greater than start, since U8_PREV steps back before it reads.
int32_t codePointBefore(std::string_view text, int32_t start, int32_t& end)
{
    UChar32 codePoint;
    // ICU's macro casts its argument in C's way, inside this call only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    U8_PREV(text.data(), start, end, codePoint);
#pragma GCC diagnostic pop
    return codePoint;
}

} // namespace platform
