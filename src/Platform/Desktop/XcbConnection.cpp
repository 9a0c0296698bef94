/*
 * Opens a private connection to the X display and answers lookups over it: atoms, the keyboard map
 * and the modifier table. Each of these sends its request and waits for the reply, and nothing is
 * cached, so a result shows the state at the time of the call. The KeyboardMap functions work on
 * that copy without asking the server again. A lookup whose reply fails gives an empty or zero
 * result; only a failed connection is reported as a DesktopError.
 */
#include "Platform/Desktop/XcbConnection.h"

#include "Platform/Desktop/DesktopError.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace platform {

XcbConnection::XcbConnection()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw DesktopError(DesktopError::Kind::noDisplay, "No X display: DISPLAY is not set");
    int screenNumber = 0;
    m_connection = xcb_connect(display, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must be released here,
    // since the destructor does not run when the constructor throws.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw DesktopError(DesktopError::Kind::noDisplay, std::string("Cannot connect to the X display ") + display);
    }
    // A display such as ":0.1" sets screenNumber to 1, so the loop steps once, to the second
    // screen.
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int index = 0; index < screenNumber && iterator.rem; ++index)
        xcb_screen_next(&iterator);
    m_screen = iterator.data;
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

int XcbConnection::fileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection);
}

xcb_atom_t XcbConnection::atom(std::string_view name) const
{
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request itself fails.
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

XcbConnection::KeyboardMap XcbConnection::keyboardMap() const
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Both ends count: keycodes 8 to 255 make 248.
    const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto cookie = xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count);
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr));
    KeyboardMap map;
    map.minimumKeycode = setup->min_keycode;
    // Without a reply keysymsPerKeycode stays 0, which the lookups test before they index or
    // divide.
    if (!reply)
        return map;
    map.keysymsPerKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    return map;
}

std::vector<xcb_keysym_t> XcbConnection::KeyboardMap::keysymsOf(xcb_keycode_t keycode) const
{
    if (keycode < minimumKeycode || keysymsPerKeycode == 0)
        return {};
    // Rows lie one after another: with minimumKeycode 8 and 7 keysyms per keycode, keycode 38 owns
    // the entries 210 to 216.
    const size_t start = static_cast<size_t>(keycode - minimumKeycode) * keysymsPerKeycode;
    if (start + keysymsPerKeycode > keysyms.size())
        return {};
    const auto first = keysyms.begin() + static_cast<std::ptrdiff_t>(start);
    return { first, first + keysymsPerKeycode };
}

std::optional<xcb_keycode_t> XcbConnection::KeyboardMap::keycodeOf(xcb_keysym_t keysym) const
{
    if (keysymsPerKeycode == 0)
        return std::nullopt;
    // The first two columns are the first group; prefer a key that yields the keysym there.
    for (int column : { 0, 1 }) {
        // Stepping by a whole row stays in one column. With 7 keysyms per row, a match at index
        // 211 is in row 30, which is keycode 38 when the lowest is 8.
        for (size_t index = column; index < keysyms.size(); index += keysymsPerKeycode) {
            if (keysyms[index] == keysym)
                return static_cast<xcb_keycode_t>(minimumKeycode + index / keysymsPerKeycode);
        }
    }
    return std::nullopt;
}

std::optional<xcb_keycode_t> XcbConnection::KeyboardMap::unusedKeycode() const
{
    const auto unused = unusedKeycodes();
    if (unused.empty())
        return std::nullopt;
    return unused.front();
}

std::vector<xcb_keycode_t> XcbConnection::KeyboardMap::unusedKeycodes() const
{
    const size_t keycodes = keysymsPerKeycode ? keysyms.size() / keysymsPerKeycode : 0;
    std::vector<xcb_keycode_t> unused;
    // From the top: the highest keycodes are the ones no keyboard has.
    for (size_t offset = keycodes; offset-- > 0;) {
        auto begin = keysyms.begin() + static_cast<std::ptrdiff_t>(offset * keysymsPerKeycode);
        if (std::all_of(begin, begin + keysymsPerKeycode, [](xcb_keysym_t keysym) { return keysym == 0; }))
            unused.push_back(static_cast<xcb_keycode_t>(minimumKeycode + offset));
    }
    return unused;
}

// Scans the rows in the protocol's order, Shift, Lock, Control, then Mod1 to Mod5, and returns the
// first match: row 3 gives 1 << 3 = 8, the mask of Mod1.
uint16_t XcbConnection::modifierMaskOf(xcb_keysym_t keysym) const
{
    const KeyboardMap map = keyboardMap();
    auto cookie = xcb_get_modifier_mapping(m_connection);
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            // Unfilled slots hold keycode 0, which is below the lowest keycode, so keysymsOf
            // returns nothing for them.
            const auto keysyms = map.keysymsOf(keycodes[modifier * perModifier + slot]);
            if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end())
                return static_cast<uint16_t>(1u << modifier);
        }
    }
    return 0;
}

std::vector<xcb_keycode_t> XcbConnection::modifierKeycodes() const
{
    auto cookie = xcb_get_modifier_mapping(m_connection);
    XcbReply<xcb_get_modifier_mapping_reply_t> reply(xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr));
    if (!reply)
        return {};
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    std::vector<xcb_keycode_t> result;
    for (int index = 0; index < 8 * reply->keycodes_per_modifier; ++index) {
        if (keycodes[index] != 0)
            result.push_back(keycodes[index]);
    }
    return result;
}

} // namespace platform
