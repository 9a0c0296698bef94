/*
 * Fetches a selection's contents from the program that owns it, in coroutines that wait on the Qt
 * event loop. read() asks for the list of targets, lets targetsWorthReading() choose among them,
 * and requests the chosen ones one at a time through convert(), which passes large answers on to
 * readIncrementally(). Both get their events from nextEvent(), where a Readable suspends the
 * coroutine until the socket or a timer wakes it. The window, property, notifier and deadline are
 * shared by all requests, so one read must finish before another starts, and the reader must
 * outlive it.
 */
#include "Platform/Desktop/X11SelectionReader.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <limits>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A program answers a selection request in a few milliseconds; one that takes a
// second is busy or hung, and the paste waiting on it would be noticed.
constexpr auto answerLimit = 1s;
// Counted from the start of read(), for all formats together.
constexpr auto wholeReadLimit = 3s;
// 67,108,864 bytes, summed over the formats as received, before any conversion from Latin-1.
constexpr size_t largestContents = 64 << 20; // bytes

bool isMimeType(const std::string& name)
{
    return name.find('/') != std::string::npos;
}

// Resumes the awaiting coroutine once the connection has something to read, or
// when the time is up. It resumes in a later turn of the event loop, never
// inside the notifier's own signal, which the coroutine may then destroy. The
// coroutine library copies awaitables, so the copies share one waiting state.
class Readable {
public:
    Readable(QSocketNotifier& notifier, std::chrono::milliseconds limit)
        : m_waiting(std::make_shared<Waiting>(notifier, limit))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { m_waiting->start(handle); }
    // Does not say what ended the wait: nextEvent() polls again and checks the time itself.
    void await_resume() const noexcept { }

private:
    struct Waiting {
        Waiting(QSocketNotifier& notifier, std::chrono::milliseconds limit)
            : notifier(notifier)
            , limit(limit)
        {
        }
        void start(std::coroutine_handle<> handle)
        {
            const auto resume = [this, handle] {
                // The socket and the timer can both fire for one wait, and resuming a coroutine
                // twice is undefined behaviour.
                if (resumed)
                    return;
                resumed = true;
                // The notifier would otherwise go on firing until the coroutine has read the
                // socket.
                notifier.setEnabled(false);
                timer.stop();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
            };
            QObject::connect(&notifier, &QSocketNotifier::activated, &context, resume);
            QObject::connect(&timer, &QTimer::timeout, &context, resume);
            timer.setSingleShot(true);
            timer.start(limit);
            // Switched on last, once both connections exist and the timer runs.
            notifier.setEnabled(true);
        }

        QSocketNotifier& notifier;
        std::chrono::milliseconds limit;
        // Receiver of both connections, so they end with this wait although the notifier lives on
        // for the next one.
        QObject context;
        QTimer timer;
        bool resumed = false;
    };
    std::shared_ptr<Waiting> m_waiting;
};

// Each byte is the code point of the same number: 0xE9 becomes the two bytes 0xC3 0xA9.
std::string latin1ToUtf8(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

} // namespace

const X11SelectionReader::Limits X11SelectionReader::standardLimits { answerLimit, wholeReadLimit, largestContents };

// For TARGETS, STRING, UTF8_STRING, text/plain and text/html the result is UTF8_STRING kept as
// text/plain, then text/html. A MIME type with parameters, such as text/plain;charset=utf-8, is a
// different name and is kept as well.
std::vector<SelectionTarget> targetsWorthReading(const std::vector<std::string>& offered)
{
    const auto offers
        = [&offered](const char* name) { return std::find(offered.begin(), offered.end(), name) != offered.end(); };
    std::vector<SelectionTarget> targets;
    if (offers("UTF8_STRING"))
        targets.push_back({ "UTF8_STRING", "text/plain" });
    else if (offers("STRING"))
        targets.push_back({ "STRING", "text/plain", SelectionTarget::Encoding::latin1 });
    for (const std::string& name : offered) {
        // Compares the format, not the target, so an offered text/plain is skipped once a text
        // target stands for it. It also drops names offered twice.
        const bool kept = std::any_of(
            targets.begin(), targets.end(), [&name](const SelectionTarget& target) { return target.format == name; });
        if (isMimeType(name) && !kept)
            targets.push_back({ name, name });
    }
    return targets;
}

X11SelectionReader::X11SelectionReader(Limits limits)
    : m_limits(limits)
{
    xcb_connection_t* connection = m_connection.get();
    m_window = xcb_generate_id(connection);
    // Property changes tell when the owner has put the next piece of a large answer.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never shown; it only gives owners a place to put their answers.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, m_connection.root(), 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_property = m_connection.atom("_TESSIVAR_SELECTION");
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
    // Only a Readable switches it on. Left on between reads, it would keep firing for events that
    // nobody polls.
    m_notifier->setEnabled(false);
}

X11SelectionReader::~X11SelectionReader()
{
    xcb_destroy_window(m_connection.get(), m_window);
    m_connection.flush();
}

QCoro::Task<std::optional<PasteboardContents>> X11SelectionReader::read(Selection selection)
{
    const xcb_atom_t selectionAtom
        = selection == Selection::primary ? static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY) : m_connection.atom("CLIPBOARD");
    // Without an owner the server itself answers the request with a refusal, which would end below
    // as no result instead of empty contents.
    if (!hasOwner(selectionAtom))
        co_return PasteboardContents {};
    m_deadline = Clock::now() + m_limits.whole;
    auto asking = convert(selectionAtom, m_connection.atom("TARGETS"));
    const Answer offered = co_await asking;
    // Without the list of targets there is nothing to choose from, so even a plain refusal ends
    // the read.
    if (offered.kind != Answer::Kind::data)
        co_return std::nullopt;
    PasteboardContents contents;
    size_t bytes = 0;
    for (const SelectionTarget& target : targetsWorthReading(targetNames(offered.data))) {
        auto converting = convert(selectionAtom, m_connection.atom(target.target));
        const Answer answer = co_await converting;
        // Silence gives up the whole read, including formats already received, while a refusal
        // costs only the one format.
        if (answer.kind == Answer::Kind::silent)
            co_return std::nullopt;
        if (answer.kind == Answer::Kind::refused)
            continue;
        bytes += answer.data.size();
        // Contents over the limit are dropped whole, never cut short: with 64 MiB allowed, 40 MiB
        // and then 30 MiB return nothing, while exactly 64 MiB passes.
        if (bytes > m_limits.bytes)
            co_return std::nullopt;
        const bool latin1 = target.encoding == SelectionTarget::Encoding::latin1;
        contents.items.emplace_back(target.format, latin1 ? latin1ToUtf8(answer.data) : answer.data);
    }
    if (contents.empty())
        co_return std::nullopt;
    co_return contents;
}

bool X11SelectionReader::hasOwner(xcb_atom_t selection)
{
    // Waits for the X server only, not for the owner, so a hung owner cannot block here.
    auto cookie = xcb_get_selection_owner(m_connection.get(), selection);
    XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(m_connection.get(), cookie, nullptr));
    return reply && reply->owner != XCB_NONE;
}

QCoro::Task<X11SelectionReader::Answer> X11SelectionReader::convert(xcb_atom_t selection, xcb_atom_t target)
{
    // Clears what an earlier answer may have left, so that it is not taken for this one.
    xcb_delete_property(m_connection.get(), m_window, m_property);
    xcb_convert_selection(m_connection.get(), m_window, selection, target, m_property, XCB_CURRENT_TIME);
    // nextEvent() only polls and does not flush, so the request has to be sent before waiting.
    m_connection.flush();
    for (;;) {
        auto waiting = nextEvent(XCB_SELECTION_NOTIFY);
        const auto event = co_await waiting;
        if (!event)
            co_return Answer { Answer::Kind::silent, {} };
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        // An answer to an earlier request can still arrive late; selection and target tell it
        // apart.
        if (notify->requestor != m_window || notify->selection != selection || notify->target != target)
            continue;
        // A notify without a property is the owner's way of refusing.
        const auto property = notify->property == XCB_NONE ? std::nullopt : takeProperty();
        if (!property)
            co_return Answer { Answer::Kind::refused, {} };
        // A large answer comes in pieces, each put once the last was taken.
        if (property->type == m_connection.atom("INCR")) {
            // takeProperty() has just deleted the INCR property, which tells the owner to start
            // sending.
            auto reading = readIncrementally();
            co_return co_await reading;
        }
        co_return Answer { Answer::Kind::data, property->bytes };
    }
}

QCoro::Task<X11SelectionReader::Answer> X11SelectionReader::readIncrementally()
{
    std::string data;
    for (;;) {
        auto waiting = nextEvent(XCB_PROPERTY_NOTIFY);
        const auto event = co_await waiting;
        // The size is checked before the next piece is taken, so data can pass the limit by one
        // piece. Reporting that as silent makes read() stop instead of trying the next format.
        if (!event || data.size() > m_limits.bytes)
            co_return Answer { Answer::Kind::silent, {} };
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        // Our own deletions of the property are announced too, and only new values carry a piece.
        if (change->window != m_window || change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const auto piece = takeProperty();
        if (!piece)
            co_return Answer { Answer::Kind::refused, {} };
        // An empty piece marks the end of the answer.
        if (piece->bytes.empty())
            co_return Answer { Answer::Kind::data, std::move(data) };
        data += piece->bytes;
    }
}

QCoro::Task<XcbReply<xcb_generic_event_t>> X11SelectionReader::nextEvent(uint8_t type)
{
    for (;;) {
        // Polls before waiting, since an event may already have been queued while a reply was
        // read, and the socket would not announce it again.
        XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection.get()));
        if (event && (event->response_type & 0x7f) == type)
            co_return event;
        // Events of other types are discarded, so a caller can wait for only one type at a time.
        if (event)
            continue;
        const auto until = std::min(Clock::now() + m_limits.answer, m_deadline);
        // Rounded up, so that a remaining 0.3 ms becomes a 1 ms wait and not zero, which would end
        // the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (m_connection.hasError() || left <= 0ms)
            co_return XcbReply<xcb_generic_event_t>();
        Readable readable(*m_notifier, left);
        co_await readable;
    }
}

std::optional<X11SelectionReader::Property> X11SelectionReader::takeProperty()
{
    // Taking the property deletes it, which also tells the owner of a large
    // answer to put the next piece.
    const uint32_t wholeValue = std::numeric_limits<uint32_t>::max() / 4;
    // The length counts units of four bytes, so this asks for almost 4 GiB. The server deletes the
    // property only when the reply leaves nothing unread.
    auto cookie
        = xcb_get_property(m_connection.get(), 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, wholeValue);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection.get(), cookie, nullptr));
    // Type None means that the property does not exist; an existing but empty one is returned with
    // no bytes.
    if (!reply || reply->type == XCB_NONE)
        return std::nullopt;
    // The value lies inside the reply and has no closing NUL, so it is copied by length before the
    // reply is freed.
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return Property { reply->type,
        std::string(value, static_cast<size_t>(xcb_get_property_value_length(reply.get()))) };
}

std::vector<std::string> X11SelectionReader::targetNames(const std::string& atoms)
{
    // The answer is an array of four-byte atoms: 12 bytes hold three, and an incomplete one at the
    // end is ignored.
    const size_t count = atoms.size() / sizeof(xcb_atom_t);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (size_t index = 0; index < count; ++index) {
        xcb_atom_t atom = 0;
        // Copied bytewise because the string's buffer need not be aligned for an atom.
        std::copy_n(atoms.data() + index * sizeof(xcb_atom_t), sizeof(xcb_atom_t), reinterpret_cast<char*>(&atom));
        cookies.push_back(xcb_get_atom_name(m_connection.get(), atom));
    }
    std::vector<std::string> names;
    // All requests went out before the first reply is awaited, which saves a round trip for each
    // name.
    for (const auto& cookie : cookies) {
        XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection.get(), cookie, nullptr));
        // An atom the server cannot name gives no reply and is left out.
        if (reply)
            names.emplace_back(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    }
    return names;
}

} // namespace platform
