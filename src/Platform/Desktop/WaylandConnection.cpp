/*
 * Opens a Wayland connection, keeps a list of the globals the compositor announces, and dispatches
 * incoming events. The registry callbacks keep m_globals current, and bind() and offers() look
 * interfaces up in it. Events arrive in two ways: a socket notifier calls readEvents() from the Qt
 * event loop, and roundtrip() waits for them directly. Both end by calling onEvents if it is set.
 */
#include "Platform/Desktop/WaylandConnection.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/DesktopError.h"

#include <wayland-client.h>

#include <algorithm>

namespace platform {
namespace {

const Logger logger("com.tessivar.core", "Wayland");

constexpr uint32_t seatVersion = 1;

// libwayland keeps the pointer to the listener, not a copy, so it has to outlive every registry.
const wl_registry_listener registryListener { &WaylandConnection::announce, &WaylandConnection::withdraw };

} // namespace

WaylandConnection::WaylandConnection()
    : m_display(wl_display_connect(nullptr))
{
    if (!m_display)
        throw DesktopError(DesktopError::Kind::noDisplay, "No Wayland compositor to connect to");
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The globals arrive as events, so without this wait m_globals would be empty and the seat
    // could not be found.
    wl_display_roundtrip(m_display);
    // Stays null when the compositor announces no seat.
    m_seat = static_cast<wl_seat*>(bind(wl_seat_interface, seatVersion));
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WaylandConnection::~WaylandConnection()
{
    // The notifier watches a descriptor that the disconnect closes, so it goes first; the proxies
    // must go before their display.
    m_notifier.reset();
    if (m_seat)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_seat));
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void WaylandConnection::announce(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    static_cast<WaylandConnection*>(data)->m_globals.push_back({ name, interface, version });
}

void WaylandConnection::withdraw(void* data, wl_registry*, uint32_t name)
{
    auto& globals = static_cast<WaylandConnection*>(data)->m_globals;
    // Only the list entry goes; objects already bound to the global are untouched.
    std::erase_if(globals, [name](const Global& global) { return global.name == name; });
}

void* WaylandConnection::bind(const wl_interface& interface, uint32_t version)
{
    const auto global = std::find_if(m_globals.begin(), m_globals.end(),
        [&](const Global& candidate) { return candidate.interface == interface.name; });
    if (global == m_globals.end())
        return nullptr;
    // Asking for more than the announced version is a protocol error. If the caller wants 3 and
    // the compositor has 1, this binds 1.
    return wl_registry_bind(m_registry, global->name, &interface, std::min(version, global->version));
}

bool WaylandConnection::offers(const std::string& interfaceName) const
{
    return std::any_of(
        m_globals.begin(), m_globals.end(), [&](const Global& global) { return global.interface == interfaceName; });
}

bool WaylandConnection::flush()
{
    // A full socket buffer also makes the flush return -1, but the requests stay queued and the
    // connection is intact, so that counts as success.
    return wl_display_flush(m_display) >= 0 || !isBroken();
}

bool WaylandConnection::roundtrip()
{
    const bool done = wl_display_roundtrip(m_display) >= 0;
    if (onEvents)
        onEvents();
    return done;
}

bool WaylandConnection::isBroken() const
{
    // A fatal display error is permanent, so once this is true it stays true.
    return wl_display_get_error(m_display) != 0;
}

void WaylandConnection::readEvents()
{
    // prepare_read fails while events are still queued; they have to be dispatched before the
    // socket may be read.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_read_events(m_display);
    // Reading only queues the events; this call runs their handlers.
    wl_display_dispatch_pending(m_display);
    if (isBroken()) {
        // A broken connection leaves the socket readable for ever: stop listening to it.
        m_notifier->setEnabled(false);
        logger.error("The connection to the compositor broke");
    }
    if (onEvents)
        onEvents();
}

} // namespace platform
