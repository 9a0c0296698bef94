/*
 * Turns hexadecimal text into a colour. The text is trimmed, its digits are read into one number,
 * and its length in characters decides how that number is split into components.
 */
#include "TessivarUI/Drawing/BrandColor.h"

#include <cstdint>

namespace tessivar {
namespace {

// Letters of other scripts count as letters: only the bytes of ASCII
// punctuation, spaces and controls are trimmed.
bool isAlphanumeric(char character)
{
    // A plain char may be signed, which would make bytes from 0x80 up negative and fail the
    // comparison.
    const auto byte = static_cast<unsigned char>(character);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

std::string_view trimmedToAlphanumerics(std::string_view text)
{
    while (!text.empty() && !isAlphanumeric(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && !isAlphanumeric(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads hexadecimal digits after an optional "0x" up to the first other
// character; 0 when there are none.
std::uint64_t scanHex(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint64_t value = 0;
    for (char character : text) {
        int digit = -1;
        if (character >= '0' && character <= '9')
            digit = character - '0';
        else if (character >= 'a' && character <= 'f')
            digit = character - 'a' + 10;
        else if (character >= 'A' && character <= 'F')
            digit = character - 'A' + 10;
        // Stops at the first character that is no digit and keeps what was read so far.
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

size_t codePointCount(std::string_view text)
{
    size_t count = 0;
    for (char character : text)
        count += (static_cast<unsigned char>(character) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

int component(std::uint64_t value)
{
    // Keeps the lowest byte, so callers shift the wanted component down first.
    return static_cast<int>(value & 0xFF);
}

} // namespace

QColor colorFromHex(std::string_view text)
{
    const std::string_view digits = trimmedToAlphanumerics(text);
    const std::uint64_t value = scanHex(digits);
    // The length is that of the trimmed text, not of the digits read: "GG0000" counts as six,
    // reads as 0 and gives opaque black.
    switch (codePointCount(digits)) {
    case 8: return QColor(component(value >> 16), component(value >> 8), component(value), component(value >> 24));
    case 6: return QColor(component(value >> 16), component(value >> 8), component(value), 255);
    case 3:
        // Multiplying by 17 doubles a digit, as 0xA * 17 = 0xAA. So "F0A" becomes 255, 0, 170.
        return QColor(
            component((value >> 8) * 17), component(((value >> 4) & 0xF) * 17), component((value & 0xF) * 17), 255);
    default: return QColor(0, 0, 0, 255);
    }
}

QColor tessivarBlue()
{
    return colorFromHex("0079D6");
}

} // namespace tessivar
