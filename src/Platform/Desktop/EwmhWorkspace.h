// The workspace of an X desktop, read through the window manager's EWMH
// properties: _NET_ACTIVE_WINDOW for the front window, _NET_CLIENT_LIST for the
// others, WM_CLASS and _NET_WM_PID for what they belong to. Without a window
// manager the keyboard focus stands for the front window.
#pragma once

#include "Platform/Desktop/DesktopEntryIndex.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Desktop/XcbConnection.h"

#include <QSocketNotifier>

#include <memory>

namespace platform {

class EwmhWorkspace final : public Workspace {
public:
    // Throws DesktopError (noDisplay) without an X display.
    EwmhWorkspace();
    ~EwmhWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    void setActivationHandler(ActivationHandler handler) override { m_onActivation = std::move(handler); }

    const DesktopEntryIndex& desktopEntries() const { return m_entries; }

private:
    struct WindowClass {
        std::string instance;
        std::string className;
    };

    std::optional<xcb_window_t> frontWindow();
    std::optional<xcb_window_t> topLevelWithClass(xcb_window_t window);
    std::optional<RunningApplication> describe(xcb_window_t window);
    std::optional<WindowClass> windowClass(xcb_window_t window);
    std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length);
    QImage windowIcon(xcb_window_t window);
    void handleEvents();
    void drainEventsLater();

    XcbConnection m_connection;
    DesktopEntryIndex m_entries;
    xcb_atom_t m_activeWindow;
    xcb_atom_t m_clientList;
    xcb_atom_t m_processIdentifier;
    xcb_atom_t m_icon;
    std::unique_ptr<QSocketNotifier> m_notifier;
    ActivationHandler m_onActivation;
};

} // namespace platform
