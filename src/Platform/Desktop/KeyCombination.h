// A key with the modifiers held with it, as the global shortcut binds it and the
// interface names it ("Alt+Space").
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class Modifier : uint8_t { shift = 1, control = 2, alt = 4, super = 8 };

struct KeyCombination {
    // The key's name as xkbcommon spells its keysym, e.g. "space" or "v".
    std::string key;
    uint8_t modifiers = 0;
    // How the desktop itself names the keys when it chose them (a portal's
    // trigger description, "Press Super+D"); empty: named from the keys.
    std::string desktopName = {};

    bool has(Modifier modifier) const { return modifiers & static_cast<uint8_t>(modifier); }
    // "Ctrl+Alt+Space": modifiers in a fixed order, then the key with a capital;
    // the desktop's own name for them where it gave one.
    std::string description() const;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

constexpr uint8_t modifiers(std::initializer_list<Modifier> list)
{
    uint8_t mask = 0;
    for (Modifier modifier : list)
        mask |= static_cast<uint8_t>(modifier);
    return mask;
}

} // namespace platform
