#include "Platform/Desktop/XTestKeyInjector.h"

// The XKB header names a field "explicit", which C++ reserves.
#define explicit explicitComponents
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// How long a lent keycode keeps its keysym after the press, so that the target has
// translated the press before the keyboard map changes back.
constexpr auto lentKeyHold = 150ms;
// Typing lends several keycodes in turn, and a keycode takes its next keysym only
// this long after its last press: a target that is slow to read its events (a
// busy desktop) still finds each key as it was when pressed.
constexpr auto typedKeyReuse = 500ms;
constexpr size_t typingKeycodes = 8;

int currentGroup(xcb_connection_t* connection)
{
    auto cookie = xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD);
    XcbReply<xcb_xkb_get_state_reply_t> reply(xcb_xkb_get_state_reply(connection, cookie, nullptr));
    return reply ? reply->group : 0;
}

std::optional<std::string> classOfWindow(const XcbConnection& connection, xcb_window_t window)
{
    auto cookie = xcb_get_property(connection.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) == 0)
        return std::nullopt;
    const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string both(value, xcb_get_property_value_length(reply.get()));
    // WM_CLASS is the instance name and the class name, each ending in a NUL.
    const size_t separator = both.find('\0');
    if (separator == std::string::npos || separator + 1 >= both.size())
        return both;
    return std::string(both.c_str() + separator + 1);
}

std::optional<xcb_window_t> parentOf(xcb_connection_t* connection, xcb_window_t window)
{
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree || tree->parent == XCB_NONE || tree->parent == tree->root)
        return std::nullopt;
    return tree->parent;
}

// The code points of UTF-8 text; a malformed byte becomes U+FFFD.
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
        if (length == 0 || index + length > text.size()) {
            codePoints.push_back(U'\uFFFD');
            ++index;
            continue;
        }
        char32_t codePoint = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (size_t continuation = 1; continuation < length; ++continuation)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index + continuation]) & 0x3f);
        codePoints.push_back(codePoint);
        index += length;
    }
    return codePoints;
}

} // namespace

XTestKeyInjector::XTestKeyInjector()
{
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection.get(), &xcb_test_id);
    m_hasXTest = xtest && xtest->present;
    auto cookie = xcb_xkb_use_extension(m_connection.get(), XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    std::free(xcb_xkb_use_extension_reply(m_connection.get(), cookie, nullptr));
}

std::optional<std::string> XTestKeyInjector::focusedWindowClass()
{
    auto cookie = xcb_get_input_focus(m_connection.get());
    XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_connection.get(), cookie, nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    // The focus is often a child of the top-level window that carries WM_CLASS.
    for (std::optional<xcb_window_t> window = focus->focus; window; window = parentOf(m_connection.get(), *window)) {
        if (auto name = classOfWindow(m_connection, *window))
            return name;
    }
    return std::nullopt;
}

bool XTestKeyInjector::press(const KeyCombination& combination)
{
    const xkb_keysym_t keysym = xkb_keysym_from_name(combination.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (!m_hasXTest || keysym == XKB_KEY_NoSymbol)
        return false;
    // The modifiers first: a chord that cannot be pressed must not borrow a key,
    // which only the press gives back.
    const auto chordModifiers = chordModifierKeycodes(combination);
    if (chordModifiers.empty() != (combination.modifiers == 0))
        return false;
    std::optional<LentKey> lent;
    const auto keycode = keycodeFor(keysym, lent);
    if (!keycode)
        return false;
    sendTogether(chordEvents(heldModifierKeycodes(), chordModifiers, *keycode));
    if (lent) {
        std::this_thread::sleep_for(lentKeyHold);
        returnLentKey(*lent);
    }
    return true;
}

bool XTestKeyInjector::type(const std::string& text)
{
    if (!m_hasXTest)
        return false;
    auto spares = m_connection.keyboardMap().unusedKeycodes();
    if (spares.empty())
        return false;
    spares.resize(std::min(spares.size(), typingKeycodes));
    // Every code point becomes the keysym of that character on a lent key, so no
    // layout and no held modifier can change what arrives.
    const auto held = heldModifierKeycodes();
    sendTogether(eventsFor(XCB_KEY_RELEASE, held));
    bool typedAll = true;
    std::vector<std::chrono::steady_clock::time_point> lastPress(spares.size());
    size_t turn = 0;
    for (char32_t codePoint : codePointsOf(text)) {
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(codePoint);
        if (keysym == XKB_KEY_NoSymbol) {
            typedAll = false;
            continue;
        }
        const size_t slot = turn++ % spares.size();
        if (turn > spares.size())
            std::this_thread::sleep_until(lastPress[slot] + typedKeyReuse);
        lendKey(spares[slot], keysym);
        sendTogether({ { XCB_KEY_PRESS, spares[slot] }, { XCB_KEY_RELEASE, spares[slot] } });
        lastPress[slot] = std::chrono::steady_clock::now();
    }
    sendTogether(eventsFor(XCB_KEY_PRESS, held));
    if (turn > 0)
        std::this_thread::sleep_for(lentKeyHold);
    for (size_t slot = 0; slot < std::min(turn, spares.size()); ++slot)
        returnLentKey(LentKey { spares[slot] });
    return typedAll;
}

XTestKeyInjector::KeyEvents XTestKeyInjector::eventsFor(uint8_t type, const std::vector<xcb_keycode_t>& keycodes)
{
    KeyEvents events;
    for (xcb_keycode_t keycode : keycodes)
        events.push_back({ type, keycode });
    return events;
}

XTestKeyInjector::KeyEvents XTestKeyInjector::chordEvents(
    const std::vector<xcb_keycode_t>& held, const std::vector<xcb_keycode_t>& chordModifiers, xcb_keycode_t key)
{
    // The user's fingers are still on the held modifiers: they are let go for the
    // chord, and the desktop must go on seeing them held after it.
    KeyEvents events = eventsFor(XCB_KEY_RELEASE, held);
    const auto append = [&events](const KeyEvents& more) { events.insert(events.end(), more.begin(), more.end()); };
    append(eventsFor(XCB_KEY_PRESS, chordModifiers));
    append({ { XCB_KEY_PRESS, key }, { XCB_KEY_RELEASE, key } });
    append(eventsFor(XCB_KEY_RELEASE, { chordModifiers.rbegin(), chordModifiers.rend() }));
    append(eventsFor(XCB_KEY_PRESS, held));
    return events;
}

void XTestKeyInjector::lendKey(xcb_keycode_t keycode, xcb_keysym_t keysym)
{
    const XcbConnection::KeyboardMap map = m_connection.keyboardMap();
    // Every column gets the keysym, so the key yields it in whichever group is active.
    const std::vector<xcb_keysym_t> keysyms(map.keysymsPerKeycode, keysym);
    xcb_change_keyboard_mapping(
        m_connection.get(), 1, keycode, static_cast<uint8_t>(map.keysymsPerKeycode), keysyms.data());
    sync();
}

std::optional<xcb_keycode_t> XTestKeyInjector::keycodeFor(xcb_keysym_t keysym, std::optional<LentKey>& lent)
{
    const XcbConnection::KeyboardMap map = m_connection.keyboardMap();
    const int group = currentGroup(m_connection.get());
    // Core columns 0-1 are the first group's levels, 2-3 the second's.
    if (group <= 1 && map.keysymsPerKeycode >= 2 * group + 2) {
        const size_t columns = map.keysymsPerKeycode;
        for (size_t index = 2 * static_cast<size_t>(group); index < map.keysyms.size(); index += columns) {
            if (map.keysyms[index] == keysym || map.keysyms[index + 1] == keysym)
                return static_cast<xcb_keycode_t>(map.minimumKeycode + index / columns);
        }
    }
    const auto spare = map.unusedKeycode();
    if (!spare)
        return std::nullopt;
    lendKey(*spare, keysym);
    lent = LentKey { *spare };
    return spare;
}

void XTestKeyInjector::returnLentKey(const LentKey& lent)
{
    const XcbConnection::KeyboardMap map = m_connection.keyboardMap();
    const std::vector<xcb_keysym_t> empty(map.keysymsPerKeycode, XKB_KEY_NoSymbol);
    xcb_change_keyboard_mapping(
        m_connection.get(), 1, lent.keycode, static_cast<uint8_t>(map.keysymsPerKeycode), empty.data());
    sync();
}

std::vector<xcb_keycode_t> XTestKeyInjector::heldModifierKeycodes()
{
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection.get(), xcb_query_keymap(m_connection.get()), nullptr));
    std::vector<xcb_keycode_t> held;
    if (!keymap)
        return held;
    for (xcb_keycode_t keycode : m_connection.modifierKeycodes()) {
        const bool down = keymap->keys[keycode / 8] & (1 << (keycode % 8));
        if (down && std::find(held.begin(), held.end(), keycode) == held.end())
            held.push_back(keycode);
    }
    return held;
}

std::vector<xcb_keycode_t> XTestKeyInjector::chordModifierKeycodes(const KeyCombination& combination)
{
    const XcbConnection::KeyboardMap map = m_connection.keyboardMap();
    std::vector<xcb_keycode_t> keycodes;
    const std::pair<Modifier, xcb_keysym_t> keys[] { { Modifier::control, XKB_KEY_Control_L },
        { Modifier::shift, XKB_KEY_Shift_L }, { Modifier::alt, XKB_KEY_Alt_L }, { Modifier::super, XKB_KEY_Super_L } };
    for (const auto& [modifier, keysym] : keys) {
        if (!combination.has(modifier))
            continue;
        if (auto keycode = map.keycodeOf(keysym))
            keycodes.push_back(*keycode);
        else
            return {};
    }
    return keycodes;
}

void XTestKeyInjector::sendTogether(const KeyEvents& events)
{
    if (events.empty())
        return;
    // One write carries every event, and the server acts on them all at once: a
    // process ended at any moment has sent all of a chord or none of it, and no
    // key stays down. Gaps between the events cannot be had that way: the server
    // drops the rest of a connection's requests when it closes, even those it
    // had been told to delay.
    for (const KeyEvent& event : events)
        xcb_test_fake_input(m_connection.get(), event.type, event.keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XTestKeyInjector::releaseKeysLeftHeld()
{
    if (!m_hasXTest)
        return;
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection.get(), xcb_query_keymap(m_connection.get()), nullptr));
    if (!keymap)
        return;
    std::vector<xcb_keycode_t> down;
    for (int keycode = 0; keycode < 256; ++keycode) {
        if (keymap->keys[keycode / 8] & (1 << (keycode % 8)))
            down.push_back(static_cast<xcb_keycode_t>(keycode));
    }
    sendTogether(eventsFor(XCB_KEY_RELEASE, down));
}

void XTestKeyInjector::sync()
{
    // A round trip makes sure the server has acted on everything sent before.
    std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
}

} // namespace platform
