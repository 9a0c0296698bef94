// The applications on a wlroots compositor, from the list of windows it tells
// its clients (each window's application id and whether it is active): the
// bundle identifier is the desktop-entry id the application id names, else the
// application id; name and icon come from the entry, else the window's title.
#pragma once

#include "Platform/Desktop/DesktopEntryIndex.h"
#include "Platform/Desktop/WaylandConnection.h"
#include "Platform/Desktop/Workspace.h"

#include <map>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace platform {

class ForeignToplevelWorkspace final : public Workspace {
public:
    // Throws DesktopError (noDisplay) without a compositor, and (requestFailed)
    // when the compositor tells no window list.
    ForeignToplevelWorkspace();
    ~ForeignToplevelWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    void setActivationHandler(ActivationHandler handler) override { m_onActivation = std::move(handler); }

    // The application id of the active window, for the paste chord.
    std::optional<std::string> frontmostApplicationId();
    DesktopEntryIndex& desktopEntries() { return m_entries; }

    // The protocol's events, public for its listeners only.
    struct Window {
        std::string title;
        std::string applicationId;
        bool active = false;
        bool pendingActive = false;
    };
    void appeared(zwlr_foreign_toplevel_handle_v1* handle);
    Window& window(zwlr_foreign_toplevel_handle_v1* handle) { return m_windows[handle]; }
    void settled(zwlr_foreign_toplevel_handle_v1* handle);
    void closed(zwlr_foreign_toplevel_handle_v1* handle);

private:
    RunningApplication describe(const Window& window) const;

    WaylandConnection m_connection;
    DesktopEntryIndex m_entries;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::map<zwlr_foreign_toplevel_handle_v1*, Window> m_windows;
    ActivationHandler m_onActivation;
};

} // namespace platform
