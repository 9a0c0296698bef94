// Reads what another program holds on a selection, in every format worth
// keeping, without holding up the event loop: each of the owner's answers is
// awaited on the loop, which goes on serving everything else meanwhile (this
// application's own clipboard included). An owner that does not answer in time
// is given up on. A connection and a window of its own keep it apart from the
// toolkit's.
#pragma once

#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/XcbConnection.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace platform {

// One format to ask a selection's owner for, and the MIME type it is kept under.
struct SelectionTarget {
    enum class Encoding { asIs, latin1 };

    std::string target;
    std::string format;
    Encoding encoding = Encoding::asIs;

    friend bool operator==(const SelectionTarget&, const SelectionTarget&) = default;
};

// Of the targets an owner offers, those that hold data: its MIME types, with the
// text kept as "text/plain" from the best text target. Requests (TARGETS,
// MULTIPLE), time stamps and server resources (PIXMAP) are left out.
std::vector<SelectionTarget> targetsWorthReading(const std::vector<std::string>& offered);

class X11SelectionReader {
public:
    // How long the owner may take: for one answer, for the whole read, and the
    // most that is kept.
    struct Limits {
        std::chrono::milliseconds answer;
        std::chrono::milliseconds whole;
        size_t bytes;
    };
    static const Limits standardLimits;

    // Throws DesktopError (noDisplay) without an X display.
    explicit X11SelectionReader(Limits limits = standardLimits);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Empty contents when the selection has no owner; none when the owner did
    // not answer in time, or held nothing that could be kept.
    QCoro::Task<std::optional<PasteboardContents>> read(Selection selection);

private:
    struct Answer {
        enum class Kind { data, refused, silent };
        Kind kind;
        std::string data;
    };
    struct Property {
        xcb_atom_t type;
        std::string bytes;
    };

    QCoro::Task<Answer> convert(xcb_atom_t selection, xcb_atom_t target);
    QCoro::Task<Answer> readIncrementally();
    // The next event of the type; none once the owner has kept quiet too long.
    QCoro::Task<XcbReply<xcb_generic_event_t>> nextEvent(uint8_t type);
    std::optional<Property> takeProperty();
    std::vector<std::string> targetNames(const std::string& atoms);
    bool hasOwner(xcb_atom_t selection);

    Limits m_limits;
    XcbConnection m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace platform
