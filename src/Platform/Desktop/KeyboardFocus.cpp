#include "Platform/Desktop/KeyboardFocus.h"

namespace platform {

KeyboardFocus::KeyboardFocus() = default;

std::optional<KeyboardFocus::Window> KeyboardFocus::focusedWindow() const
{
    xcb_connection_t* connection = m_connection.get();
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || focus->focus == m_connection.root())
        return std::nullopt;
    return focus->focus;
}

bool KeyboardFocus::giveTo(Window window) const
{
    xcb_connection_t* connection = m_connection.get();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    m_connection.flush();
    return true;
}

} // namespace platform
