/*
 * Serves the clipboard through blocking D-Bus calls to the portal while the session carries a
 * clipboard grant, and passes requests to a second pasteboard otherwise. A write keeps the
 * contents in memory and announces only their types; the bytes leave later, when the portal
 * signals that a program wants one of them. A read answers from the kept contents while they are
 * current, else it fetches the types another program last announced. Both signals have to reach
 * this object through a running event loop, or the kept contents go stale and pastes elsewhere get
 * no data.
 */
#include "Platform/Desktop/PortalPasteboard.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/PipeTransfer.h"
#include "Platform/Desktop/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

const QString clipboardInterface = QStringLiteral("org.freedesktop.portal.Clipboard");
// How long a read waits for the program that holds the clipboard, per format.
constexpr auto readLimit = 1000ms;

const Logger logger("com.tessivar.core", "Pasteboard");

QDBusMessage clipboardCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::objectPath, clipboardInterface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

PortalPasteboard::PortalPasteboard(
    std::shared_ptr<RemoteDesktopSession> session, std::unique_ptr<Pasteboard> otherwise, QDBusConnection bus)
    : m_session(std::move(session))
    , m_otherwise(std::move(otherwise))
    , m_bus(std::move(bus))
{
    // Both slots take a QDBusObjectPath, and D-Bus can match that parameter only if the type is
    // registered before the connections are made.
    qRegisterMetaType<QDBusObjectPath>();
    m_bus.connect(portal::service, portal::objectPath, clipboardInterface, QStringLiteral("SelectionOwnerChanged"),
        this, SLOT(ownerChanged(QDBusObjectPath, QVariantMap)));
    m_bus.connect(portal::service, portal::objectPath, clipboardInterface, QStringLiteral("SelectionTransfer"), this,
        SLOT(transferRequested(QDBusObjectPath, QString, uint)));
}

bool PortalPasteboard::isOffered(QDBusConnection bus)
{
    return portal::interfaceVersion(bus, clipboardInterface) >= 1;
}

// Asked anew on each operation, since the session's grant and path can change while this object
// lives. The primary selection fails the first test and so goes to the other pasteboard.
bool PortalPasteboard::servesClipboard(Selection selection) const
{
    return selection == Selection::clipboard && m_session->clipboardEnabled() && !m_session->sessionPath().isEmpty();
}

void PortalPasteboard::ownerChanged(const QDBusObjectPath& session, const QVariantMap& options)
{
    if (session.path() != m_session->sessionPath())
        return;
    // Our own SetSelection also changes the owner; dropping m_written on that echo would leave
    // nothing to hand out.
    if (options.value(QStringLiteral("session_is_owner")).toBool())
        return;
    // Another program copied: what we wrote is no longer the clipboard.
    m_written.reset();
    // A signal that names no types leaves an empty list, and contents then returns no items.
    m_offeredTypes = options.value(QStringLiteral("mime_types")).toStringList();
}

void PortalPasteboard::transferRequested(const QDBusObjectPath& session, const QString& mimeType, uint serial)
{
    if (session.path() != m_session->sessionPath())
        return;
    const QDBusMessage reply
        = m_bus.call(clipboardCall(QStringLiteral("SelectionWrite"), { QVariant::fromValue(session), serial }));
    // Stays false when the portal gives no descriptor, when nothing is kept any more, or when the
    // type was not announced by us. SelectionWriteDone is sent in those cases too, so the portal
    // can close the serial instead of leaving the pasting program to wait.
    bool written = false;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && m_written) {
        const auto file = reply.arguments().first().value<QDBusUnixFileDescriptor>();
        for (const auto& [type, bytes] : m_written->items) {
            if (QString::fromStdString(type) == mimeType)
                written = writeAll(file.fileDescriptor(), bytes);
        }
    }
    m_bus.call(clipboardCall(QStringLiteral("SelectionWriteDone"), { QVariant::fromValue(session), serial, written }),
        QDBus::NoBlock);
}

PasteboardContents PortalPasteboard::contents(Selection selection) const
{
    if (!servesClipboard(selection))
        return m_otherwise->contents(selection);
    // Spares a round trip through the portal that would end in this object's own
    // transferRequested.
    if (m_written)
        return *m_written;
    PasteboardContents contents;
    for (const QString& type : m_offeredTypes)
        contents.items.emplace_back(type.toStdString(), read(type));
    return contents;
}

// Returns empty bytes on failure, so contents may list a type with nothing in it.
std::string PortalPasteboard::read(const QString& mimeType) const
{
    const QDBusMessage reply = m_bus.call(clipboardCall(
        QStringLiteral("SelectionRead"), { QVariant::fromValue(QDBusObjectPath(m_session->sessionPath())), mimeType }));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        logger.error("The desktop gave no clipboard to read: " + reply.errorMessage().toStdString());
        return {};
    }
    const auto file = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    return readServingEvents(file.fileDescriptor(), readLimit);
}

void PortalPasteboard::write(Selection selection, const PasteboardContents& contents)
{
    if (!servesClipboard(selection)) {
        m_otherwise->write(selection, contents);
        return;
    }
    QStringList types;
    for (const auto& [type, bytes] : contents.items)
        types << QString::fromStdString(type);
    // Kept before the announcement, because a program may ask for the bytes as soon as the portal
    // knows the types.
    m_written = contents;
    const QVariantMap options { { QStringLiteral("mime_types"), types } };
    const QDBusMessage reply = m_bus.call(clipboardCall(
        QStringLiteral("SetSelection"), { QVariant::fromValue(QDBusObjectPath(m_session->sessionPath())), options }));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        logger.error("The desktop refused the clipboard: " + reply.errorMessage().toStdString());
        // Without this, contents would go on returning data that no other program can paste.
        m_written.reset();
    }
}

void PortalPasteboard::writeText(Selection selection, const std::string& text)
{
    if (!servesClipboard(selection)) {
        m_otherwise->writeText(selection, text);
        return;
    }
    // The same bytes go under two names, since a program may ask for either one and
    // transferRequested matches the name exactly.
    write(selection, { { { "text/plain;charset=utf-8", text }, { "text/plain", text } } });
}

std::optional<std::string> PortalPasteboard::text(Selection selection) const
{
    // Goes through contents, so all offered types are fetched before the text is picked.
    return servesClipboard(selection) ? contents(selection).text() : m_otherwise->text(selection);
}

} // namespace platform
