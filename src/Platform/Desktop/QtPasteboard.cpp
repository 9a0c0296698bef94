/*
 * Moves text and typed data between this application and the desktop's clipboard and primary
 * selection. A write that has contents refreshes the toolkit's X time, claims the selection, then
 * checks that the claim held; a refusal is logged and not returned to the caller. readContents()
 * answers from the toolkit when this application owns the selection or does not run on X11, and
 * otherwise asks the owner through an X11 reader.
 */
#include "Platform/Desktop/QtPasteboard.h"

#include "Platform/Base/Log.h"
#include "Platform/Desktop/DesktopError.h"
#include "Platform/Desktop/X11SelectionReader.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QWindow>

#include <xcb/xcb.h>

#include <string_view>

namespace platform {
namespace {

QClipboard::Mode modeOf(Selection selection)
{
    return selection == Selection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

// The longest a write is held up: if no property change is seen by then, it goes on with whatever
// time the toolkit has.
constexpr int serverTimeWaitMilliseconds = 200;
constexpr std::string_view timestampProperty = "_TESSIVAR_TIMESTAMP";

// Watches the toolkit's X events for the property change that carries the time.
class PropertyChangeWatch final : public QAbstractNativeEventFilter {
public:
    // Listens for as long as it lives, so it needs a running application both when it is made and
    // when it goes.
    PropertyChangeWatch(xcb_window_t window, xcb_atom_t property)
        : m_window(window)
        , m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChangeWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // The message is an xcb event only under this type name; the cast below relies on it.
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events that another client sent: 0x9c & 0x7f gives 0x1c, the property
        // notification's 28.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            seen = seen || (change->window == m_window && change->atom == m_property);
        }
        // Passes the event on: the toolkit must handle it itself to take up the time it carries.
        return false;
    }

    bool seen = false;

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
};

} // namespace

QtPasteboard::QtPasteboard() = default;

QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::refreshServerTime()
{
    // X refuses a new selection owner whose time is older than the current
    // owner's. The toolkit claims the clipboard with the time of the last event it
    // received, and this application rarely receives any: the keys go to the
    // window being dictated into. A property change gives it a fresh time.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without X11 there is no server time to renew, and the write goes on directly.
    if (!x11)
        return;
    // Made at the first need and kept for later writes. create() gives it a native window, and so
    // an id, without showing it.
    if (!m_timeWindow) {
        m_timeWindow = std::make_unique<QWindow>();
        m_timeWindow->create();
    }
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(m_timeWindow->winId());
    // The 0 lets the server create the atom if it does not exist yet. Waiting for the reply is a
    // round trip to the server.
    auto cookie = xcb_intern_atom(connection, 0, timestampProperty.size(), timestampProperty.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const xcb_atom_t property = reply->atom;
    std::free(reply);
    // Installed before the request goes out, so that the notification cannot pass unseen.
    PropertyChangeWatch watch(window, property);
    // An empty value is enough: the server reports a property change even when the value stays the
    // same.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    // xcb buffers requests; without the flush this one could stay unsent while the loop below
    // waits for its effect.
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    // Other events, such as timers, are handled during this wait, so their handlers can run in the
    // middle of a write. User input stays queued until later.
    while (!watch.seen && waited.elapsed() < serverTimeWaitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

PasteboardContents QtPasteboard::contents(Selection selection) const
{
    PasteboardContents contents;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(modeOf(selection));
    if (!data)
        return contents;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        // Keeps the length of the bytes, so data with zero bytes in it, such as an image, survives
        // whole.
        contents.items.emplace_back(format.toStdString(), bytes.toStdString());
    }
    return contents;
}

void QtPasteboard::write(Selection selection, const PasteboardContents& contents)
{
    // Empty contents give the selection up instead of claiming it with nothing, so neither a fresh
    // time nor an ownership check is needed.
    if (contents.empty()) {
        QGuiApplication::clipboard()->clear(modeOf(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.items)
        data->setData(QString::fromStdString(format), QByteArray::fromStdString(bytes));
    // Comes directly before the claim, which uses the time obtained here. The clipboard then takes
    // over the data object, so it is not deleted here.
    refreshServerTime();
    QGuiApplication::clipboard()->setMimeData(data, modeOf(selection));
    reportLostOwnership(selection);
}

QCoro::Task<std::optional<PasteboardContents>> QtPasteboard::readContents(Selection selection)
{
    // What this application holds it knows at once; only another owner is asked.
    const bool onX11 = qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!onX11 || owns(selection))
        co_return contents(selection);
    std::unique_ptr<X11SelectionReader> reader;
    // No value means that the reading failed, as opposed to empty contents. The reader stays in
    // the coroutine's frame until its answer has come.
    try {
        reader = std::make_unique<X11SelectionReader>();
    } catch (const DesktopError& error) {
        writeLog(LogLevel::error, "com.tessivar.core", "Pasteboard", error.what());
        co_return std::nullopt;
    }
    auto reading = reader->read(selection);
    co_return co_await reading;
}

bool QtPasteboard::owns(Selection selection) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return selection == Selection::primary ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

void QtPasteboard::writeText(Selection selection, const std::string& text)
{
    refreshServerTime();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), modeOf(selection));
    reportLostOwnership(selection);
}

void QtPasteboard::reportLostOwnership(Selection selection) const
{
    // Only on X11 does missing ownership count as a refusal; elsewhere nothing is logged.
    if (!owns(selection) && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        writeLog(LogLevel::error, "com.tessivar.core", "Pasteboard",
            "The desktop refused the clipboard to this application");
}

std::optional<std::string> QtPasteboard::text(Selection selection) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(modeOf(selection));
    // Data without a text form, such as an image alone, gives no value rather than an empty text.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

} // namespace platform
