#include "Platform/Desktop/ForeignToplevelWorkspace.h"

#include "Platform/Desktop/DesktopError.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

#include <QIcon>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t managerVersion = 3;
constexpr int iconSize = 128;

ForeignToplevelWorkspace& owner(void* data)
{
    return *static_cast<ForeignToplevelWorkspace*>(data);
}

bool holdsActivated(const wl_array* states)
{
    const auto* begin = static_cast<const uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(uint32_t);
    return std::find(begin, end, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) != end;
}

const zwlr_foreign_toplevel_handle_v1_listener windowListener {
    .title = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                 const char* title) { owner(data).window(handle).title = title; },
    .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                  const char* id) { owner(data).window(handle).applicationId = id; },
    .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .state = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                 wl_array* states) { owner(data).window(handle).pendingActive = holdsActivated(states); },
    .done = [](void* data, zwlr_foreign_toplevel_handle_v1* handle) { owner(data).settled(handle); },
    .closed = [](void* data, zwlr_foreign_toplevel_handle_v1* handle) { owner(data).closed(handle); },
    .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

const zwlr_foreign_toplevel_manager_v1_listener managerListener {
    .toplevel = [](void* data, zwlr_foreign_toplevel_manager_v1*,
                    zwlr_foreign_toplevel_handle_v1* handle) { owner(data).appeared(handle); },
    .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
};

} // namespace

ForeignToplevelWorkspace::ForeignToplevelWorkspace()
{
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        m_connection.bind(zwlr_foreign_toplevel_manager_v1_interface, managerVersion));
    if (!m_manager)
        throw DesktopError(DesktopError::Kind::requestFailed, "The compositor tells no list of windows");
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &managerListener, this);
    m_connection.roundtrip();
}

ForeignToplevelWorkspace::~ForeignToplevelWorkspace()
{
    for (auto& [handle, window] : m_windows)
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    zwlr_foreign_toplevel_manager_v1_stop(m_manager);
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_manager));
    m_connection.flush();
}

void ForeignToplevelWorkspace::appeared(zwlr_foreign_toplevel_handle_v1* handle)
{
    m_windows[handle];
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &windowListener, this);
}

void ForeignToplevelWorkspace::settled(zwlr_foreign_toplevel_handle_v1* handle)
{
    Window& changed = m_windows[handle];
    const bool activated = changed.pendingActive && !changed.active;
    changed.active = changed.pendingActive;
    if (activated && m_onActivation)
        m_onActivation();
}

void ForeignToplevelWorkspace::closed(zwlr_foreign_toplevel_handle_v1* handle)
{
    m_windows.erase(handle);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

std::optional<std::string> ForeignToplevelWorkspace::frontmostApplicationId()
{
    m_connection.roundtrip();
    for (const auto& [handle, window] : m_windows) {
        if (window.active && !window.applicationId.empty())
            return window.applicationId;
    }
    return std::nullopt;
}

std::optional<RunningApplication> ForeignToplevelWorkspace::frontmostApplication()
{
    m_connection.roundtrip();
    for (const auto& [handle, window] : m_windows) {
        if (window.active && !window.applicationId.empty())
            return describe(window);
    }
    return std::nullopt;
}

std::vector<RunningApplication> ForeignToplevelWorkspace::runningApplications()
{
    m_connection.roundtrip();
    std::vector<RunningApplication> applications;
    for (const auto& [handle, window] : m_windows) {
        if (window.applicationId.empty())
            continue;
        RunningApplication application = describe(window);
        const bool listed = std::any_of(applications.begin(), applications.end(),
            [&](const RunningApplication& other) { return other.bundleIdentifier == application.bundleIdentifier; });
        if (!listed)
            applications.push_back(std::move(application));
    }
    return applications;
}

RunningApplication ForeignToplevelWorkspace::describe(const Window& window) const
{
    RunningApplication application;
    // An application id is the desktop entry's name by convention; older programs give their class.
    if (auto entry = m_entries.find(window.applicationId, window.applicationId)) {
        application.bundleIdentifier = entry->identifier;
        if (!entry->name.empty())
            application.localizedName = entry->name;
        const QString icon = QString::fromStdString(entry->icon);
        if (!icon.isEmpty())
            application.icon = icon.startsWith('/') ? QImage(icon) : QIcon::fromTheme(icon).pixmap(iconSize).toImage();
    } else {
        application.bundleIdentifier = window.applicationId;
        application.localizedName = window.title.empty() ? window.applicationId : window.title;
    }
    return application;
}

} // namespace platform
