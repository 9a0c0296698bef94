/*
 * Draws 16 random bytes, overwrites the bits that mark version and variant, and prints them as
 * upper-case hexadecimal.
 */
#include "Platform/Base/Uuid.h"

#include <array>
#include <random>

#include <fmt/format.h>

namespace platform {

std::string randomUuid()
{
    // The generator changes with each draw, so every thread has its own and needs no lock.
    thread_local std::mt19937_64 generator { std::random_device {}() };
    std::array<unsigned char, 16> bytes;
    for (size_t index = 0; index < bytes.size(); index += 8) {
        auto word = generator();
        for (size_t offset = 0; offset < 8; ++offset)
            bytes[index + offset] = static_cast<unsigned char>(word >> (offset * 8));
    }
    // Four bits are fixed here and two below: 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return fmt::format("{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-"
                       "{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}",
        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
        bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace platform
