// A 128-bit universally unique identifier: random ones for new records, and
// the 36-character text form with hyphens (8-4-4-4-12) in either case. Qt's
// QUuid makes and reads them; this type keeps the form that the stored
// records and settings hold: upper-case text without braces, and the all-zero
// identifier as a value like any other rather than a failed reading.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

class Uuid {
public:
    // A new random identifier (version 4).
    static Uuid random();
    // Nothing unless text is the 36-character form, in upper or lower case.
    static std::optional<Uuid> fromString(std::string_view text);

    Uuid() = default;
    explicit Uuid(std::array<std::uint8_t, 16> bytes)
        : m_bytes(bytes)
    {
    }

    // Upper-case hexadecimal with hyphens.
    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> m_bytes {};
};

} // namespace tessivar
