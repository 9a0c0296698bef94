#include "TessivarCore/State/Uuid.h"

#include <random>

namespace tessivar {
namespace {

constexpr std::string_view digits = "0123456789ABCDEF";

bool isHyphenPosition(size_t index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

int hexValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

} // namespace

Uuid Uuid::random()
{
    thread_local std::random_device device;
    std::array<std::uint8_t, 16> bytes {};
    for (size_t index = 0; index < bytes.size(); index += 4) {
        const auto word = device();
        for (size_t offset = 0; offset < 4; ++offset)
            bytes[index + offset] = static_cast<std::uint8_t>(word >> (8 * offset));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes {};
    size_t nibble = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        if (isHyphenPosition(index)) {
            if (text[index] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[index]);
        if (value < 0)
            return std::nullopt;
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (value << (nibble % 2 == 0 ? 4 : 0)));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    std::string text;
    text.reserve(36);
    for (size_t index = 0; index < m_bytes.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10)
            text += '-';
        text += digits[m_bytes[index] >> 4];
        text += digits[m_bytes[index] & 0x0F];
    }
    return text;
}

} // namespace tessivar
