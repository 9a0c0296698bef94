// A keyboard map of our own for a virtual keyboard: the four modifiers on keys
// of their own, then one key for each keysym asked for. Whatever layout the
// user has, every character is one press away, and nothing is guessed about the
// user's map.
#pragma once

#include "Platform/Desktop/KeyCombination.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class VirtualKeymap {
public:
    // Keysyms a map holds at most besides the modifiers; longer texts take several maps.
    static constexpr size_t capacity = 200;

    // Repeated keysyms share a key; more than the capacity are left out.
    explicit VirtualKeymap(const std::vector<uint32_t>& keysyms);

    // The map in the XKB text form that compositors take.
    std::string text() const;
    // The key that yields the keysym, as the compositor numbers keys (evdev
    // codes, eight below XKB's); none when the map lacks it.
    std::optional<uint32_t> keyOf(uint32_t keysym) const;
    static uint32_t keyOf(Modifier modifier);
    // The modifier state of the combination's modifiers in this map.
    static uint32_t maskOf(uint8_t modifiers);

private:
    std::vector<uint32_t> m_keysyms;
};

// The keysym that types the code point: Return for a line break, Tab for a tab.
uint32_t keysymForCodePoint(char32_t codePoint);

} // namespace platform
