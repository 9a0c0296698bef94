// Key presses through the X server's XTEST extension. Keys are found by their
// keysym in the current keyboard map; a keysym that the current layout lacks
// (Latin "v" under a Cyrillic layout) is lent to an unused keycode for the press.
// Modifiers the user holds are released for the chord and pressed again after it.
#pragma once

#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/XcbConnection.h"

#include <vector>

namespace platform {

class XTestKeyInjector final : public KeyInjector {
public:
    // Throws DesktopError (noDisplay) without an X display.
    XTestKeyInjector();

    bool canInjectKeys() const override { return m_hasXTest; }
    std::optional<std::string> focusedWindowClass() override;
    bool press(const KeyCombination& combination) override;
    bool type(const std::string& text) override;

    // Lets go of every key that synthetic events still hold down. A run of the
    // program that was ended in the middle of a chord cannot give its keys back,
    // and every key the user pressed afterwards would carry them; the next run
    // calls this once as it starts. Only what synthetic events pressed comes up:
    // the server ignores the release of a key that another keyboard holds.
    void releaseKeysLeftHeld();

private:
    struct LentKey {
        xcb_keycode_t keycode;
    };
    struct KeyEvent {
        uint8_t type;
        xcb_keycode_t keycode;
    };
    using KeyEvents = std::vector<KeyEvent>;

    std::optional<xcb_keycode_t> keycodeFor(xcb_keysym_t keysym, std::optional<LentKey>& lent);
    void returnLentKey(const LentKey& lent);
    void lendKey(xcb_keycode_t keycode, xcb_keysym_t keysym);
    std::vector<xcb_keycode_t> heldModifierKeycodes();
    std::vector<xcb_keycode_t> chordModifierKeycodes(const KeyCombination& combination);
    static KeyEvents eventsFor(uint8_t type, const std::vector<xcb_keycode_t>& keycodes);
    static KeyEvents chordEvents(
        const std::vector<xcb_keycode_t>& held, const std::vector<xcb_keycode_t>& chordModifiers, xcb_keycode_t key);
    void sendTogether(const KeyEvents& events);
    void sync();

    XcbConnection m_connection;
    bool m_hasXTest = false;
};

} // namespace platform
