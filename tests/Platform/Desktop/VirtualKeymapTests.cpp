// The keymap our virtual keyboard carries, compiled as a compositor compiles
// it: every character asked for, whatever its script, comes from its own key,
// and the modifiers' keys set the modifiers their chords need.
#include "Platform/Desktop/VirtualKeymap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

using platform::Modifier;
using platform::VirtualKeymap;

// XKB keycodes lie 8 above the evdev codes that VirtualKeymap hands out, so the offset is added
// whenever a key is passed to xkbcommon.
constexpr uint32_t xkbOffset = 8;

struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context { xkb_context_new(XKB_CONTEXT_NO_FLAGS),
        &xkb_context_unref };
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap { nullptr, &xkb_keymap_unref };

    // A text that xkbcommon rejects leaves keymap null, so the tests check it before use.
    explicit Compiled(const VirtualKeymap& map)
    {
        keymap.reset(xkb_keymap_new_from_string(
            context.get(), map.text().c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
};

TEST(VirtualKeymap, GivesEveryCharacterAKeyOfItsOwn)
{
    std::vector<uint32_t> keysyms;
    // A range-for over a string literal also visits its terminating zero, which the check below
    // leaves out.
    for (char32_t codePoint : U"vжé∑😀東\n\t ")
        if (codePoint)
            keysyms.push_back(platform::keysymForCodePoint(codePoint));
    keysyms.push_back(XKB_KEY_Insert);
    keysyms.push_back(keysyms.front()); // a repeat shares its key
    const VirtualKeymap map(keysyms);
    Compiled compiled(map);
    ASSERT_TRUE(compiled.keymap) << map.text();
    for (uint32_t keysym : keysyms) {
        SCOPED_TRACE(keysym);
        const auto key = map.keyOf(keysym);
        ASSERT_TRUE(key);
        const xkb_keysym_t* produced = nullptr;
        // Layout 0, level 0 with exactly one keysym means the bare key gives the character, with
        // no modifier held.
        ASSERT_EQ(xkb_keymap_key_get_syms_by_level(compiled.keymap.get(), *key + xkbOffset, 0, 0, &produced), 1);
        EXPECT_EQ(produced[0], keysym);
    }
    EXPECT_FALSE(map.keyOf(XKB_KEY_Cyrillic_a)) << "only what was asked for";
}

TEST(VirtualKeymap, PressesTheChordsModifiers)
{
    const VirtualKeymap map({ XKB_KEY_v });
    Compiled compiled(map);
    ASSERT_TRUE(compiled.keymap);
    for (const auto& [modifier, name] :
        { std::pair { Modifier::control, XKB_MOD_NAME_CTRL }, std::pair { Modifier::shift, XKB_MOD_NAME_SHIFT },
            std::pair { Modifier::alt, XKB_MOD_NAME_ALT }, std::pair { Modifier::super, XKB_MOD_NAME_LOGO } }) {
        SCOPED_TRACE(name);
        // A fresh state for each modifier, so that the key pressed in the round before is not
        // still held down.
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
            xkb_state_new(compiled.keymap.get()), &xkb_state_unref);
        xkb_state_update_key(state.get(), VirtualKeymap::keyOf(modifier) + xkbOffset, XKB_KEY_DOWN);
        EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), name, XKB_STATE_MODS_DEPRESSED), 1);
        const auto index = xkb_keymap_mod_get_index(compiled.keymap.get(), name);
        // The mask must use the bit positions the compiled keymap assigned: a modifier at index 2
        // needs mask 4.
        EXPECT_EQ(VirtualKeymap::maskOf(static_cast<uint8_t>(modifier)), 1u << index);
    }
}

TEST(VirtualKeymap, HoldsAtMostItsCapacity)
{
    std::vector<uint32_t> keysyms;
    // 0x1000000 plus a code point is the keysym form for Unicode characters, so these are distinct
    // ideographs, ten more than fit.
    for (uint32_t index = 0; index < VirtualKeymap::capacity + 10; ++index)
        keysyms.push_back(0x1000000 + 0x4e00 + index);
    const VirtualKeymap map(keysyms);
    EXPECT_TRUE(map.keyOf(keysyms[VirtualKeymap::capacity - 1]));
    // Keys are given out in the order asked for: the last one within capacity has a key, the next
    // has none, and the full map still compiles.
    EXPECT_FALSE(map.keyOf(keysyms[VirtualKeymap::capacity]));
    EXPECT_TRUE(Compiled(map).keymap);
}

} // namespace
