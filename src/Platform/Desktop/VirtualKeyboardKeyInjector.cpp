/*
 * Sends chords and text to the compositor as events of a virtual keyboard. press() and type() both
 * take the lock, check that the keyboard is usable, upload a keymap made for this request, send
 * key events numbered by that keymap, and finish in delivered(). The single send steps do not
 * report failure; the closing round trip does that for the whole sequence. Key codes mean
 * something only under the keymap last uploaded, so the upload has to come before the keys that
 * rely on it.
 */
#include "Platform/Desktop/VirtualKeyboardKeyInjector.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/CodePoints.h"

#include "virtual-keyboard-unstable-v1-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

namespace platform {
namespace {

const Logger logger("com.tessivar.core", "KeyInjector");

const std::string noKeyboardText = "The compositor gave no virtual keyboard";
const std::string keymapRefusedText = "The compositor did not take the keyboard map";

DesktopError keysNotSent(const std::string& reason)
{
    return DesktopError(DesktopError::Kind::keysNotSent, reason);
}

using namespace std::chrono_literals;

constexpr uint32_t keymapFormatXkbV1 = 1;
constexpr uint32_t keyReleased = 0;
constexpr uint32_t keyPressed = 1;
// Some programs drop a chord whose key is released the moment it is pressed.
constexpr auto keyHold = 20ms;

uint32_t milliseconds()
{
    // The steady clock never steps back, which suits event times that matter only relative to each
    // other. The 32-bit value wraps after about 49.7 days.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// A sealed-size file holding the keymap, as the protocol hands keymaps over.
int keymapFile(const std::string& text)
{
    const int file = memfd_create("tessivar-keymap", MFD_CLOEXEC);
    if (file < 0)
        return -1;
    // The terminating zero is part of the file, and useKeymap() announces the same size,
    // text.size() + 1.
    const size_t size = text.size() + 1;
    // A short write counts as failure too, since a cut-off keymap would not parse. The caller owns
    // the descriptor only on success.
    if (write(file, text.c_str(), size) != static_cast<ssize_t>(size)) {
        close(file);
        return -1;
    }
    return file;
}

} // namespace

VirtualKeyboardKeyInjector::VirtualKeyboardKeyInjector(FrontApplication frontApplication)
    : m_frontApplication(std::move(frontApplication))
{
    m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        m_connection.bind(zwp_virtual_keyboard_manager_v1_interface, 1));
    // Returning here leaves m_keyboard null, so canInjectKeys() is false and press() and type()
    // answer with an error.
    if (!m_manager || !m_connection.seat())
        return;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_connection.seat());
    // The protocol wants a keymap before any key; a compositor that refuses us says so now.
    useKeymap(VirtualKeymap(std::vector<uint32_t> {}));
    // A refusal arrives as a protocol error, which is known only after the compositor has handled
    // the requests.
    m_connection.roundtrip();
    if (m_connection.isBroken())
        logger.error("The compositor refused a virtual keyboard");
}

VirtualKeyboardKeyInjector::~VirtualKeyboardKeyInjector()
{
    // The keyboard goes before its manager, and both go before the m_connection member
    // disconnects. The flush then sends the queued destroy request.
    if (m_keyboard && !m_connection.isBroken())
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_manager));
    m_connection.flush();
}

bool VirtualKeyboardKeyInjector::isOffered(const WaylandConnection& connection)
{
    return connection.offers(zwp_virtual_keyboard_manager_v1_interface.name);
}

bool VirtualKeyboardKeyInjector::canInjectKeys() const
{
    return m_keyboard && !m_connection.isBroken();
}

std::optional<std::string> VirtualKeyboardKeyInjector::focusedWindowClass()
{
    return m_frontApplication ? m_frontApplication() : std::nullopt;
}

bool VirtualKeyboardKeyInjector::useKeymap(const VirtualKeymap& keymap)
{
    const std::string text = keymap.text();
    const int file = keymapFile(text);
    if (file < 0)
        return false;
    zwp_virtual_keyboard_v1_keymap(m_keyboard, keymapFormatXkbV1, file, static_cast<uint32_t>(text.size() + 1));
    // libwayland duplicates the descriptor when it queues the request, so ours can be closed
    // before the flush.
    close(file);
    return m_connection.flush();
}

void VirtualKeyboardKeyInjector::sendKey(uint32_t key, bool down)
{
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), key, down ? keyPressed : keyReleased);
    m_connection.flush();
}

void VirtualKeyboardKeyInjector::sendModifiers(uint32_t mask)
{
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, mask, 0, 0, 0);
    m_connection.flush();
}

Outcome<DesktopError> VirtualKeyboardKeyInjector::press(const KeyCombination& combination)
{
    // When names differ only by case the lookup prefers the lower-case keysym, so "V" gives v.
    // Shift comes from the combination's modifiers, not from the letter's case.
    const xkb_keysym_t keysym = xkb_keysym_from_name(combination.key.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    std::lock_guard lock(m_pressing);
    if (!canInjectKeys())
        return keysNotSent(noKeyboardText);
    if (keysym == XKB_KEY_NoSymbol)
        return keysNotSent("No key is named " + combination.key);
    const VirtualKeymap keymap({ keysym });
    if (!useKeymap(keymap))
        return keysNotSent(keymapRefusedText);
    const std::array modifiers { Modifier::control, Modifier::shift, Modifier::alt, Modifier::super };
    // For Control+Shift+V this presses keys 1 and 2, then sends mask 4 | 1 = 5, then presses V on
    // key 5, the first key after the four modifiers.
    for (Modifier modifier : modifiers) {
        if (combination.has(modifier))
            sendKey(VirtualKeymap::keyOf(modifier), true);
    }
    // The protocol carries modifier state in a request of its own. It goes out before the main key
    // so that the key is read with the modifiers held.
    sendModifiers(VirtualKeymap::maskOf(combination.modifiers));
    // The keymap was built from this keysym, so keyOf() has a value here.
    sendKey(*keymap.keyOf(keysym), true);
    std::this_thread::sleep_for(keyHold);
    sendKey(*keymap.keyOf(keysym), false);
    for (Modifier modifier : modifiers) {
        if (combination.has(modifier))
            sendKey(VirtualKeymap::keyOf(modifier), false);
    }
    // Clears the state set above; otherwise later keys would still count as modified.
    sendModifiers(0);
    return delivered();
}

Outcome<DesktopError> VirtualKeyboardKeyInjector::type(const std::string& text)
{
    // The conversion needs no shared state, so it is done before the lock is taken.
    std::vector<uint32_t> keysyms;
    size_t skipped = 0;
    for (char32_t codePoint : codePointsOf(text)) {
        const uint32_t keysym = keysymForCodePoint(codePoint);
        if (keysym != XKB_KEY_NoSymbol)
            keysyms.push_back(keysym);
        else
            ++skipped;
    }
    std::lock_guard lock(m_pressing);
    if (!canInjectKeys())
        return keysNotSent(noKeyboardText);
    // One keymap serves as many characters as it holds; the next part takes a new one.
    for (size_t start = 0; start < keysyms.size();) {
        // The map takes the first 200 distinct keysyms of what remains, so 450 different
        // characters need three maps. The first remaining keysym is in the new map, so each round
        // advances and the loop ends.
        const VirtualKeymap keymap({ keysyms.begin() + static_cast<std::ptrdiff_t>(start), keysyms.end() });
        if (!useKeymap(keymap))
            return keysNotSent(keymapRefusedText);
        // Stops at the first keysym the map lacks, even if later ones are in it, so the characters
        // keep their order.
        for (; start < keysyms.size() && keymap.keyOf(keysyms[start]); ++start) {
            sendKey(*keymap.keyOf(keysyms[start]), true);
            sendKey(*keymap.keyOf(keysyms[start]), false);
        }
    }
    // A broken connection is reported ahead of skipped characters. When only the skip is reported,
    // the other characters have already been typed.
    auto sent = delivered();
    if (sent && skipped > 0)
        // Only a count: the characters are the user's words.
        return keysNotSent(std::to_string(skipped) + " of the characters have no key symbol and were skipped");
    return sent;
}

Outcome<DesktopError> VirtualKeyboardKeyInjector::delivered()
{
    if (!m_connection.roundtrip() || !canInjectKeys())
        return keysNotSent("The connection to the compositor broke while the keys went out");
    return {};
}

} // namespace platform
