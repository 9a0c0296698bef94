// A program that holds the clipboard and never answers for it, as a hung one
// does: it claims the clipboard on an X connection of its own and never reads
// the requests that arrive there.
#pragma once

#include "Platform/Desktop/XcbConnection.h"

namespace testing_support {

class SilentClipboardOwner {
public:
    SilentClipboardOwner()
    {
        xcb_connection_t* connection = m_connection.get();
        m_window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, m_connection.root(), 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(connection, m_window, m_connection.atom("CLIPBOARD"), XCB_CURRENT_TIME);
        m_connection.flush();
    }

    // True while it still holds the clipboard: nobody has taken it away.
    bool ownsClipboard() const
    {
        xcb_connection_t* connection = m_connection.get();
        auto cookie = xcb_get_selection_owner(connection, m_connection.atom("CLIPBOARD"));
        platform::XcbReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(connection, cookie, nullptr));
        return reply && reply->owner == m_window;
    }

private:
    platform::XcbConnection m_connection;
    xcb_window_t m_window = XCB_NONE;
};

} // namespace testing_support
