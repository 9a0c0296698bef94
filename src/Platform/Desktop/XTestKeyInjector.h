// Key presses through the X server's XTEST extension. Keys are found by their
// keysym in the current keyboard map; a keysym that the current layout lacks
// (Latin "v" under a Cyrillic layout) is lent to an unused keycode for the press.
// Modifiers the user holds are released for the chord and pressed again after it.
#pragma once

#include "Platform/Desktop/KeyInjector.h"
#include "Platform/Desktop/XcbConnection.h"

#include <chrono>
#include <vector>

namespace platform {

class XTestKeyInjector final : public KeyInjector {
public:
    // Throws DesktopError (noDisplay) without an X display.
    XTestKeyInjector();

    bool canInjectKeys() const override { return m_hasXTest; }
    std::optional<std::string> focusedWindowClass() override;
    Outcome<DesktopError> press(const KeyCombination& combination) override;
    Outcome<DesktopError> type(const std::string& text) override;

private:
    struct LentKey {
        xcb_keycode_t keycode;
    };

    std::optional<xcb_keycode_t> keycodeFor(xcb_keysym_t keysym, std::optional<LentKey>& lent);
    void returnLentKey(const LentKey& lent);
    void lendKey(xcb_keycode_t keycode, xcb_keysym_t keysym);
    std::vector<xcb_keycode_t> heldModifierKeycodes();
    std::vector<xcb_keycode_t> chordModifierKeycodes(const KeyCombination& combination);
    void send(uint8_t type, xcb_keycode_t keycode);
    void sync();

    XcbConnection m_connection;
    bool m_hasXTest = false;
    std::chrono::steady_clock::time_point m_lastEvent;
};

} // namespace platform
