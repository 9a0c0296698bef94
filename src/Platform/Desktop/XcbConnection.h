// One private connection to the X server, with the few lookups that the shortcut,
// the key injector and the workspace share: atoms, the keyboard map and the
// modifier masks. Each service opens its own, so none depends on the toolkit's.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class XcbConnection {
public:
    // Connects to $DISPLAY; throws DesktopError (noDisplay) when there is none.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }
    int fileDescriptor() const;
    // True once the connection has broken, for example because the X server ended.
    bool hasError() const { return xcb_connection_has_error(m_connection) != 0; }

    xcb_atom_t atom(std::string_view name) const;

    // The keyboard map as the core protocol reports it: every keycode with its keysyms.
    struct KeyboardMap {
        xcb_keycode_t minimumKeycode = 0;
        int keysymsPerKeycode = 0;
        std::vector<xcb_keysym_t> keysyms;

        std::vector<xcb_keysym_t> keysymsOf(xcb_keycode_t keycode) const;
        std::optional<xcb_keycode_t> keycodeOf(xcb_keysym_t keysym) const;
        std::optional<xcb_keycode_t> unusedKeycode() const;
        // Every keycode without a keysym, the highest first.
        std::vector<xcb_keycode_t> unusedKeycodes() const;
    };
    KeyboardMap keyboardMap() const;

    // The modifier mask (Mod1 ... Mod5) whose keys include the given keysym; 0 when none does.
    uint16_t modifierMaskOf(xcb_keysym_t keysym) const;
    // Every keycode that acts as a modifier.
    std::vector<xcb_keycode_t> modifierKeycodes() const;

    void flush() const { xcb_flush(m_connection); }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// Frees a reply of libxcb when it goes out of scope.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace platform
