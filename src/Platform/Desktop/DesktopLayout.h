// The user's keyboard layout as the compositor hands it to every client, focused
// or not: which keysyms a key of it yields. A desktop that types by keysym
// finds each one in this layout and drops those it lacks, so text is checked
// against it before any key goes out.
#pragma once

#include "Platform/Desktop/WaylandConnection.h"

#include <cstdint>
#include <mutex>
#include <set>

struct wl_keyboard;

namespace platform {

class DesktopLayout {
public:
    // Throws DesktopError (noDisplay) without a compositor to connect to.
    DesktopLayout();
    ~DesktopLayout();

    // Whether a key of the layout yields the keysym; true while the compositor
    // has told no layout, for nothing is known then. Any thread.
    bool yields(uint32_t keysym) const;

    // The keyboard's layout event, public for its listener only.
    void adopt(int descriptor, uint32_t size);

private:
    WaylandConnection m_connection;
    wl_keyboard* m_keyboard = nullptr;
    mutable std::mutex m_mutex;
    std::set<uint32_t> m_keysyms;
    bool m_known = false;
};

} // namespace platform
