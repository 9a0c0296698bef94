// Which window of the desktop holds the keyboard, and handing it back to one:
// the popover remembers the window the user came from and, when it closes and
// nothing has taken the keyboard, gives it back, so that a paste reaches it.
// Main thread only.
#pragma once

#include "Platform/Desktop/XcbConnection.h"

#include <cstdint>
#include <optional>

namespace platform {

class KeyboardFocus {
public:
    using Window = uint32_t;

    // Throws DesktopError (noDisplay) without an X display.
    KeyboardFocus();

    // The window that has the keyboard focus; none when the focus is on no
    // window or on the whole screen, where no application takes the keys.
    std::optional<Window> focusedWindow() const;
    // Gives the keyboard to the window; false when it is no longer shown.
    bool giveTo(Window window) const;

private:
    XcbConnection m_connection;
};

} // namespace platform
