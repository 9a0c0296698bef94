#include "Orvanta/Synthesis/Text/EspeakInput.h"

#include <algorithm>
#include <array>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "Orvanta/Synthesis/Text/TextCharacters.h"

namespace orvanta::EspeakInput {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Every code point on which the library read freed memory when converted
// alone, after or before a Latin letter, or after a common letter of its own
// script (each code point of the whole range tried under valgrind), and the
// Georgian capitals and Nuskhuri, which it reads only as their code point's
// name and which break a Georgian word the same way. Nearly all are the far
// end of the Armenian, Indic, Georgian and Hangul Jamo blocks: archaic vowels
// and finals of Hangul Jamo, the digits of seven Indic scripts, signs added to
// those blocks after the library's tables were written, and unassigned places.
// None is a letter that English text needs; the digits are read as digits.
constexpr std::array<Range, 80> unreadable { { { 0x0000, 0x0001 }, { 0x005F, 0x005F }, { 0x0092, 0x0092 },
    { 0x00B4, 0x00B4 }, { 0x02BB, 0x02BB }, { 0x0530, 0x0530 }, { 0x0557, 0x055C }, { 0x055E, 0x055E },
    { 0x0560, 0x0560 }, { 0x0588, 0x0588 }, { 0x058B, 0x058F }, { 0x0900, 0x0900 }, { 0x0904, 0x0904 },
    { 0x093A, 0x093B }, { 0x094E, 0x094F }, { 0x0951, 0x0957 }, { 0x0970, 0x097F }, { 0x09E4, 0x09EF },
    { 0x09F2, 0x09F3 }, { 0x09F7, 0x09F9 }, { 0x09FB, 0x09FB }, { 0x09FD, 0x09FF }, { 0x0A64, 0x0A6F },
    { 0x0A76, 0x0A7F }, { 0x0AE4, 0x0AF8 }, { 0x0AFD, 0x0AFF }, { 0x0B80, 0x0B81 }, { 0x0B84, 0x0B84 },
    { 0x0B8B, 0x0B8D }, { 0x0B91, 0x0B91 }, { 0x0B96, 0x0B98 }, { 0x0B9B, 0x0B9B }, { 0x0B9D, 0x0B9D },
    { 0x0BA0, 0x0BA2 }, { 0x0BA5, 0x0BA7 }, { 0x0BAB, 0x0BAD }, { 0x0BBA, 0x0BBD }, { 0x0BC3, 0x0BC5 },
    { 0x0BC9, 0x0BC9 }, { 0x0BCE, 0x0BD6 }, { 0x0BD8, 0x0BEF }, { 0x0BFB, 0x0BFF }, { 0x0C80, 0x0C81 },
    { 0x0C84, 0x0C84 }, { 0x0C8C, 0x0C8D }, { 0x0C91, 0x0C91 }, { 0x0CA9, 0x0CA9 }, { 0x0CB4, 0x0CB4 },
    { 0x0CBA, 0x0CBD }, { 0x0CC5, 0x0CC5 }, { 0x0CC9, 0x0CC9 }, { 0x0CCE, 0x0CD4 }, { 0x0CD7, 0x0CDD },
    { 0x0CDF, 0x0CDF }, { 0x0CE1, 0x0D01 }, { 0x0D04, 0x0D04 }, { 0x0D0C, 0x0D0D }, { 0x0D11, 0x0D11 },
    { 0x0D29, 0x0D29 }, { 0x0D3A, 0x0D3C }, { 0x0D45, 0x0D45 }, { 0x0D49, 0x0D49 }, { 0x0D4F, 0x0D56 },
    { 0x0D58, 0x0D5F }, { 0x0D62, 0x0D79 }, { 0x0DC7, 0x0DC9 }, { 0x0DCB, 0x0DCE }, { 0x0DD5, 0x0DD5 },
    { 0x0DD7, 0x0DD7 }, { 0x0DE0, 0x0DF1 }, { 0x0DF5, 0x0DFF }, { 0x10A0, 0x10CF }, { 0x10FB, 0x10FB },
    { 0x1180, 0x11A7 }, { 0x11C3, 0x11FF }, { 0x2032, 0x2032 }, { 0x2500, 0x259F }, { 0x2D00, 0x2D2F },
    { 0xFFF9, 0xFFFC }, { 0xFFFE, 0xFFFF } } };

// Latin, digits and punctuation are the English voice's own; every other
// script makes it switch language, once per run.
UScriptCode scriptOf(char32_t scalar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(scalar), &status);
    if (U_FAILURE(status) || script == USCRIPT_LATIN)
        return USCRIPT_COMMON;
    return script;
}

bool isMark(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_M_MASK) != 0;
}

// The scalar as the library may read it; 0 when it is left out.
char32_t readable(char32_t scalar)
{
    if (!isUnreadable(scalar))
        return scalar;
    if (u_charType(static_cast<UChar32>(scalar)) == U_DECIMAL_DIGIT_NUMBER)
        return U'0' + static_cast<char32_t>(u_charDigitValue(static_cast<UChar32>(scalar)));
    return 0;
}

} // namespace

bool isUnreadable(char32_t scalar)
{
    const auto after = std::upper_bound(unreadable.begin(), unreadable.end(), scalar,
        [](char32_t value, const Range& range) { return value < range.first; });
    return after != unreadable.begin() && scalar <= std::prev(after)->last;
}

std::vector<std::string> readableRuns(std::string_view word)
{
    std::vector<std::string> runs;
    std::string run;
    UScriptCode runScript = USCRIPT_COMMON;
    for (const char32_t original : TextCharacters::scalars(word)) {
        const char32_t scalar = readable(original);
        if (scalar == 0)
            continue;
        const UScriptCode script = scriptOf(scalar);
        // A combining mark of no script of its own belongs to the run before it.
        if (script == USCRIPT_INHERITED) {
            if (!run.empty())
                run += TextCharacters::utf8(scalar);
            continue;
        }
        if (!run.empty() && script != runScript)
            runs.push_back(std::exchange(run, std::string()));
        if (run.empty() && isMark(scalar))
            continue;
        runScript = script;
        run += TextCharacters::utf8(scalar);
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

} // namespace orvanta::EspeakInput
