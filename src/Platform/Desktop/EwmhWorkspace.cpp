#include "Platform/Desktop/EwmhWorkspace.h"

#include <QIcon>

#include <algorithm>

namespace platform {
namespace {

constexpr int iconSize = 128;
// _NET_WM_ICON of a large icon: 256 × 256 pixels plus the two sizes.
constexpr uint32_t iconPropertyLength = 2 + 256 * 256 * 4;

QImage iconFromEntry(const std::string& icon)
{
    if (icon.empty())
        return {};
    const QString name = QString::fromStdString(icon);
    if (name.startsWith('/'))
        return QImage(name);
    return QIcon::fromTheme(name).pixmap(iconSize).toImage();
}

} // namespace

EwmhWorkspace::EwmhWorkspace()
    : m_activeWindow(m_connection.atom("_NET_ACTIVE_WINDOW"))
    , m_clientList(m_connection.atom("_NET_CLIENT_LIST"))
    , m_processIdentifier(m_connection.atom("_NET_WM_PID"))
    , m_icon(m_connection.atom("_NET_WM_ICON"))
{
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection.get(), m_connection.root(), XCB_CW_EVENT_MASK, &events);
    m_connection.flush();
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
}

EwmhWorkspace::~EwmhWorkspace() = default;

std::optional<RunningApplication> EwmhWorkspace::frontmostApplication()
{
    drainEventsLater();
    auto window = frontWindow();
    return window ? describe(*window) : std::nullopt;
}

std::vector<RunningApplication> EwmhWorkspace::runningApplications()
{
    drainEventsLater();
    std::vector<uint32_t> windows = cardinals(m_connection.root(), m_clientList, XCB_ATOM_WINDOW, 4096);
    if (windows.empty()) {
        // No window manager keeps a list: the root's children with a class are the applications.
        auto cookie = xcb_query_tree(m_connection.get(), m_connection.root());
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection.get(), cookie, nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    std::vector<RunningApplication> applications;
    for (uint32_t window : windows) {
        auto application = describe(window);
        const auto sameIdentifier = [&](const RunningApplication& other) {
            return application && other.bundleIdentifier == application->bundleIdentifier;
        };
        if (application && std::none_of(applications.begin(), applications.end(), sameIdentifier))
            applications.push_back(std::move(*application));
    }
    return applications;
}

std::optional<xcb_window_t> EwmhWorkspace::frontWindow()
{
    const auto active = cardinals(m_connection.root(), m_activeWindow, XCB_ATOM_WINDOW, 1);
    if (!active.empty() && active.front() != XCB_NONE)
        return active.front();
    auto cookie = xcb_get_input_focus(m_connection.get());
    XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_connection.get(), cookie, nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || focus->focus == m_connection.root())
        return std::nullopt;
    return topLevelWithClass(focus->focus);
}

std::optional<xcb_window_t> EwmhWorkspace::topLevelWithClass(xcb_window_t window)
{
    while (window != XCB_NONE && window != m_connection.root()) {
        if (windowClass(window))
            return window;
        auto cookie = xcb_query_tree(m_connection.get(), window);
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection.get(), cookie, nullptr));
        if (!tree)
            break;
        window = tree->parent;
    }
    return std::nullopt;
}

std::optional<RunningApplication> EwmhWorkspace::describe(xcb_window_t window)
{
    const auto names = windowClass(window);
    if (!names)
        return std::nullopt;
    RunningApplication application;
    const auto process = cardinals(window, m_processIdentifier, XCB_ATOM_CARDINAL, 1);
    application.processIdentifier = process.empty() ? 0 : static_cast<int>(process.front());
    if (auto entry = m_entries.find(names->className, names->instance)) {
        application.bundleIdentifier = entry->identifier;
        if (!entry->name.empty())
            application.localizedName = entry->name;
        application.icon = iconFromEntry(entry->icon);
    } else {
        application.bundleIdentifier = names->className;
        application.localizedName = names->className;
    }
    if (application.icon.isNull())
        application.icon = windowIcon(window);
    return application;
}

std::optional<EwmhWorkspace::WindowClass> EwmhWorkspace::windowClass(xcb_window_t window)
{
    auto cookie = xcb_get_property(m_connection.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection.get(), cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) == 0)
        return std::nullopt;
    const std::string value(
        static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    // Two strings, each ending in a NUL: the instance name, then the class name.
    const size_t separator = value.find('\0');
    WindowClass names { value.substr(0, separator), {} };
    if (separator != std::string::npos)
        names.className = std::string(value.c_str() + separator + 1);
    if (names.className.empty())
        names.className = names.instance;
    return names;
}

std::vector<uint32_t> EwmhWorkspace::cardinals(
    xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length)
{
    auto cookie = xcb_get_property(m_connection.get(), 0, window, property, type, 0, length);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection.get(), cookie, nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return { values, values + xcb_get_property_value_length(reply.get()) / 4 };
}

QImage EwmhWorkspace::windowIcon(xcb_window_t window)
{
    // A list of icons, each its width, its height and then ARGB pixels: take the largest.
    const auto data = cardinals(window, m_icon, XCB_ATOM_CARDINAL, iconPropertyLength);
    QImage best;
    for (size_t offset = 0; offset + 2 <= data.size();) {
        const uint32_t width = data[offset];
        const uint32_t height = data[offset + 1];
        const size_t pixels = static_cast<size_t>(width) * height;
        if (width == 0 || height == 0 || offset + 2 + pixels > data.size())
            break;
        if (static_cast<int>(width) > best.width()) {
            best = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
            for (uint32_t row = 0; row < height; ++row)
                std::copy_n(&data[offset + 2 + static_cast<size_t>(row) * width], width,
                    reinterpret_cast<uint32_t*>(best.scanLine(static_cast<int>(row))));
        }
        offset += 2 + pixels;
    }
    return best;
}

void EwmhWorkspace::drainEventsLater()
{
    // Waiting for a reply may have queued events without the socket becoming readable again.
    QMetaObject::invokeMethod(
        m_notifier.get(), [this] { handleEvents(); }, Qt::QueuedConnection);
}

void EwmhWorkspace::handleEvents()
{
    bool activated = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            activated |= reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == m_activeWindow;
        std::free(event);
    }
    // A lost display leaves the socket readable for ever: stop listening to it.
    if (m_connection.hasError())
        m_notifier->setEnabled(false);
    if (activated && m_onActivation)
        m_onActivation();
}

} // namespace platform
