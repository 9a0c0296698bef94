/*
 * Builds the XKB text of a small keymap and answers which key in it yields a keysym or modifier.
 * Keycodes follow from position: the four modifiers take XKB codes 9 to 12 in table order, and the
 * keysyms take 13 onwards in the order they were first asked for. text() writes XKB codes while
 * both keyOf() methods return evdev codes, so they have to use the same arithmetic. The keysym
 * list is fixed at construction, which keeps the text and the lookups in agreement.
 */
#include "Platform/Desktop/VirtualKeymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

namespace platform {
namespace {

// XKB numbers keys from 8; evdev codes are eight lower.
constexpr uint32_t xkbOffset = 8;

// One row per modifier; its index in the table decides its keycode, and modifierName and mask must
// name the same real modifier.
struct ModifierKey {
    Modifier modifier;
    const char* keysym;
    const char* modifierName;
    uint32_t mask; // the real modifier's bit in the standard order
};

constexpr std::array<ModifierKey, 4> modifierKeys { {
    { Modifier::control, "Control_L", "Control", 1u << 2 },
    { Modifier::shift, "Shift_L", "Shift", 1u << 0 },
    { Modifier::alt, "Alt_L", "Mod1", 1u << 3 },
    { Modifier::super, "Super_L", "Mod4", 1u << 6 },
} };

// The first XKB keycode after the modifiers' keys.
constexpr uint32_t firstCharacterKeycode = xkbOffset + 1 + modifierKeys.size();

std::string keyName(uint32_t keycode)
{
    return "<K" + std::to_string(keycode) + ">";
}

std::string keysymName(uint32_t keysym)
{
    std::array<char, 64> name {};
    // An unnameable keysym still gets its key, bound to nothing, so the keycodes after it do not
    // shift and the text stays valid.
    if (xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0)
        return "NoSymbol";
    return name.data();
}

} // namespace

VirtualKeymap::VirtualKeymap(const std::vector<uint32_t>& keysyms)
{
    // First appearance decides the key: for a, b, a the map holds a on key 5 and b on key 6.
    for (uint32_t keysym : keysyms) {
        if (m_keysyms.size() == capacity)
            break;
        if (std::find(m_keysyms.begin(), m_keysyms.end(), keysym) == m_keysyms.end())
            m_keysyms.push_back(keysym);
    }
}

std::string VirtualKeymap::text() const
{
    // One above the highest code in use: 200 keysyms occupy 13 to 212 and the maximum is 213.
    const uint32_t last = firstCharacterKeycode + static_cast<uint32_t>(m_keysyms.size());
    std::string keycodes
        = "  xkb_keycodes \"tessivar\" {\n    minimum = 8;\n    maximum = " + std::to_string(last) + ";\n";
    std::string symbols = "  xkb_symbols \"tessivar\" {\n";
    for (uint32_t index = 0; index < modifierKeys.size(); ++index) {
        const std::string name = keyName(xkbOffset + 1 + index);
        keycodes += "    " + name + " = " + std::to_string(xkbOffset + 1 + index) + ";\n";
        symbols += "    key " + name + " { [ " + modifierKeys[index].keysym + " ] };\n";
        // Ties the key to its real modifier, in line with the bits that maskOf() returns.
        symbols += "    modifier_map " + std::string(modifierKeys[index].modifierName) + " { " + name + " };\n";
    }
    for (uint32_t index = 0; index < m_keysyms.size(); ++index) {
        const std::string name = keyName(firstCharacterKeycode + index);
        keycodes += "    " + name + " = " + std::to_string(firstCharacterKeycode + index) + ";\n";
        symbols += "    key " + name + " { [ " + keysymName(m_keysyms[index]) + " ] };\n";
    }
    return "xkb_keymap {\n" + keycodes + "  };\n" + "  xkb_types \"tessivar\" { include \"complete\" };\n"
        + "  xkb_compatibility \"tessivar\" { include \"complete\" };\n" + symbols + "  };\n};\n";
}

std::optional<uint32_t> VirtualKeymap::keyOf(uint32_t keysym) const
{
    const auto found = std::find(m_keysyms.begin(), m_keysyms.end(), keysym);
    if (found == m_keysyms.end())
        return std::nullopt;
    // The first keysym gives 13 + 0 - 8 = 5.
    return firstCharacterKeycode + static_cast<uint32_t>(found - m_keysyms.begin()) - xkbOffset;
}

uint32_t VirtualKeymap::keyOf(Modifier modifier)
{
    for (uint32_t index = 0; index < modifierKeys.size(); ++index) {
        // text() places this row at XKB code 8 + 1 + index, so its evdev code is 1 + index. Zero
        // stands for a modifier that the table lacks.
        if (modifierKeys[index].modifier == modifier)
            return 1 + index;
    }
    return 0;
}

uint32_t VirtualKeymap::maskOf(uint8_t modifiers)
{
    uint32_t mask = 0;
    for (const ModifierKey& key : modifierKeys) {
        // The argument is a set of Modifier bits, whose values are unrelated to XKB's; control and
        // shift together give 4 | 1 = 5.
        if (modifiers & static_cast<uint8_t>(key.modifier))
            mask |= key.mask;
    }
    return mask;
}

uint32_t keysymForCodePoint(char32_t codePoint)
{
    // The library would turn a newline into the Linefeed keysym, not the Return key.
    if (codePoint == U'\n')
        return XKB_KEY_Return;
    if (codePoint == U'\t')
        return XKB_KEY_Tab;
    // Gives XKB_KEY_NoSymbol when no keysym exists for the code point, which type() counts as
    // skipped.
    return xkb_utf32_to_keysym(codePoint);
}

} // namespace platform
