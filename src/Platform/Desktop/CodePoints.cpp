/*
 * Decodes UTF-8 by reading each sequence's length from its lead byte and joining the payload bits
 * of the bytes after it.
 */
#include "Platform/Desktop/CodePoints.h"

namespace platform {

std::u32string codePointsOf(const std::string& text)
{
    std::u32string codePoints;
    for (size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index]);
        const size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6          ? 2
            : (lead >> 4) == 0xe          ? 3
            : (lead >> 3) == 0x1e         ? 4
                                          : 0;
        // A stray continuation byte or a sequence cut off by the end costs one byte at a time, so
        // a final E2 82 gives two replacements.
        if (length == 0 || index + length > text.size()) {
            codePoints.push_back(U'\uFFFD');
            ++index;
            continue;
        }
        // The mask strips the length bits from the lead. For C3 A9 it is 0x1f, leaving 3, and the
        // next byte's 0x29 makes U+00E9.
        char32_t codePoint = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (size_t continuation = 1; continuation < length; ++continuation)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index + continuation]) & 0x3f);
        codePoints.push_back(codePoint);
        index += length;
    }
    return codePoints;
}

} // namespace platform
