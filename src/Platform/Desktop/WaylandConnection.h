// A connection of our own to the Wayland compositor, beside the toolkit's: the
// compositor's globals that the desktop services bind (the seat, the virtual
// keyboard, the clipboard control, the window list), and its events read on the
// main thread. Each service holds its own connection, so that a protocol error
// that ends one (a compositor refusing a virtual keyboard) leaves the others.
#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_interface;

namespace platform {

class WaylandConnection {
public:
    // Throws DesktopError (noDisplay) without a compositor to connect to.
    WaylandConnection();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return m_display; }
    wl_seat* seat() const { return m_seat; }

    // Binds the global of the interface at no more than the version; null when
    // the compositor lacks it.
    void* bind(const wl_interface& interface, uint32_t version);
    bool offers(const std::string& interfaceName) const;

    // Sends what was queued; false once the connection is broken.
    bool flush();
    // Waits for the compositor to have handled every request so far, dispatching
    // the events that come meanwhile. False once the connection is broken.
    bool roundtrip();
    bool isBroken() const;

    // Called on the main thread after events were dispatched.
    std::function<void()> onEvents;

    // The registry's events, public for its listener only.
    static void announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void withdraw(void* data, wl_registry* registry, uint32_t name);

private:
    struct Global {
        uint32_t name;
        std::string interface;
        uint32_t version;
    };

    void readEvents();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    std::vector<Global> m_globals;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
