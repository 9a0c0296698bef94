/*
 * Obtains the right to type from the desktop portal over D-Bus and sends key events with it.
 * start() marks the session as starting; establish() then creates it, selects the keyboard, asks
 * for the clipboard and starts it, in that order, and adoptStart() turns the answer into the final
 * state. One mutex guards the session path, the state and the missing text, so that keys can be
 * sent from other threads. A closed session or a vanished portal leads to the lost state, from
 * which a returning portal triggers a resume with the stored token.
 */
#include "Platform/Desktop/RemoteDesktopSession.h"

#include "Platform/Base/Files.h"
#include "Platform/Base/Logger.h"
#include "Platform/Desktop/PortalRequest.h"
#include "Platform/Desktop/PrivateFiles.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPointer>

#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr uint32_t keyboardDevice = 1;
// Until the user takes the grant back in the desktop's settings.
constexpr uint32_t persistUntilRevoked = 2;
// Restore tokens came with the second version of the interface.
constexpr int tokenVersion = 2;

const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString clipboardInterface = QStringLiteral("org.freedesktop.portal.Clipboard");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// GCC 12 cannot build string literals into a coroutine's frame: the coroutine
// takes its texts from here.
const QString createSession = QStringLiteral("CreateSession");
const QString selectDevices = QStringLiteral("SelectDevices");
const QString startMethod = QStringLiteral("Start");
const QString sessionHandleKey = QStringLiteral("session_handle");
const QString restoreTokenKey = QStringLiteral("restore_token");
const QString devicesKey = QStringLiteral("devices");
const QString clipboardEnabledKey = QStringLiteral("clipboard_enabled");
const std::string refusedText = "The desktop did not allow Tessivar to type: allow it when the desktop asks";
const std::string noTokenText = "Tessivar may type once you allow it: use Fix to ask the desktop";
const std::string portalFailedText = "The desktop portal gave no keyboard: ";

const Logger logger("com.tessivar.core", "RemoteDesktop");

// The portal builds the session's object path from this token, so each session asks for a new one.
QVariantMap sessionOptions()
{
    return { { QStringLiteral("session_handle_token"), portal::newToken() } };
}

// Version 1 gets the device types alone; from version 2 on the wish to persist is added, and the
// restore token if there is one.
QVariantMap deviceOptions(int version, const std::optional<std::string>& token)
{
    QVariantMap options { { QStringLiteral("types"), keyboardDevice } };
    if (version >= tokenVersion) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        if (token)
            options.insert(restoreTokenKey, QString::fromStdString(*token));
    }
    return options;
}

// The path needs its own D-Bus type: a plain string would give the call a signature that the
// portal does not accept.
QVariantList sessionArgument(const QString& session)
{
    return { QVariant::fromValue(QDBusObjectPath(session)) };
}

// Start takes the session and then the identifier of a parent window.
QVariantList startArguments(const QString& session)
{
    return { QVariant::fromValue(QDBusObjectPath(session)), QString() };
}

// Ending the watch takes exactly the arguments that began it, so both are kept together here. The
// slot is found by its text at run time: renaming closed() or changing its parameter would still
// compile, but the signal would no longer arrive.
void watchClosed(QDBusConnection& bus, const QString& session, QObject* receiver, bool watch)
{
    const QString signal = QStringLiteral("Closed");
    if (watch)
        bus.connect(portal::service, session, sessionInterface, signal, receiver, SLOT(closed(QVariantMap)));
    else
        bus.disconnect(portal::service, session, sessionInterface, signal, receiver, SLOT(closed(QVariantMap)));
}

// The clipboard shares the keyboard's grant: it is asked for before the session starts.
void requestClipboard(QDBusConnection& bus, const QString& session)
{
    if (portal::interfaceVersion(bus, clipboardInterface) < 1)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal::service, portal::objectPath, clipboardInterface, QStringLiteral("RequestClipboard"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap();
    // The reply is not looked at: whether the clipboard was granted shows in the answer to Start.
    // The call blocks, so the portal has dealt with it before Start is sent.
    bus.call(call);
}

} // namespace

// The watcher is built from the member, not from the parameter, which has been moved from by then;
// this relies on the bus being declared before the watcher.
RemoteDesktopSession::RemoteDesktopSession(std::filesystem::path tokenFile, QDBusConnection bus)
    : m_tokenFile(std::move(tokenFile))
    , m_bus(std::move(bus))
    , m_portalWatcher(portal::service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(
        &m_portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &RemoteDesktopSession::portalOwnerChanged);
}

RemoteDesktopSession::~RemoteDesktopSession()
{
    const QString session = sessionPath();
    // Sent without waiting for a reply, so a portal that hangs cannot hold up the destruction.
    if (!session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(portal::service, session, sessionInterface, QStringLiteral("Close")),
            QDBus::NoBlock);
}

std::filesystem::path RemoteDesktopSession::standardTokenFile()
{
    return userConfigDirectory() / "Tessivar" / "remote-desktop-token";
}

bool RemoteDesktopSession::isOffered(QDBusConnection bus)
{
    return portal::interfaceVersion(bus, remoteDesktop) >= 1;
}

QCoro::Task<bool> RemoteDesktopSession::start(bool mayAskUser)
{
    if (state() == State::started)
        co_return true;
    // False here means only that another start is still under way, not that it was refused;
    // state() tells the two apart.
    if (state() == State::starting)
        co_return false;
    // Set before the first suspension, so that a second call made while the user is being asked
    // finds it.
    setState(State::starting);
    co_return co_await establish(mayAskUser);
}

QCoro::Task<bool> RemoteDesktopSession::establish(bool mayAskUser)
{
    // The object may be destroyed while an answer is awaited, for instance with the desktop's
    // dialog open. After each co_await this pointer is checked before a member is touched.
    QPointer<RemoteDesktopSession> self(this);
    m_version = portal::interfaceVersion(m_bus, remoteDesktop);
    const std::optional<std::string> token = m_version >= tokenVersion ? storedToken() : std::nullopt;
    // Going on without a token would make the desktop ask the user, so an unattended start ends
    // before its first request.
    if (!token && !mayAskUser) {
        setState(State::none, noTokenText);
        co_return false;
    }
    const PortalAnswer created = co_await portal::ask(m_bus, remoteDesktop, createSession, {}, sessionOptions());
    if (!self)
        co_return false;
    if (!created.granted()) {
        // Lost rather than refused: portalOwnerChanged() tries again from this state when the
        // portal comes back.
        self->setState(State::lost, portalFailedText + created.reason);
        co_return false;
    }
    const QString session = portal::pathIn(created.results.value(sessionHandleKey));
    // Adopted before the user is asked, so that a close during the remaining steps is noticed.
    // sessionPath() still hides the path until the start has succeeded.
    self->adoptSession(session);
    const PortalAnswer selected = co_await portal::ask(
        m_bus, remoteDesktop, selectDevices, sessionArgument(session), deviceOptions(m_version, token));
    if (!self)
        co_return false;
    if (selected.granted())
        requestClipboard(m_bus, session);
    // GCC 12 mishandles a co_await inside a conditional expression: plain steps.
    PortalAnswer started = selected;
    // If the selection was not granted, its answer stands in for the start's, and adoptStart()
    // handles both failures alike.
    if (selected.granted())
        started = co_await portal::ask(m_bus, remoteDesktop, startMethod, startArguments(session));
    if (!self)
        co_return false;
    co_return self->adoptStart(started);
}

void RemoteDesktopSession::adoptSession(const QString& session)
{
    {
        // The path is stored before the watch begins, because closed() ignores the signal while no
        // session is stored.
        std::lock_guard lock(m_mutex);
        m_session = session;
    }
    watchClosed(m_bus, session, this, true);
}

bool RemoteDesktopSession::adoptStart(const PortalAnswer& started)
{
    // The devices are a bit mask: an answer of 3 includes the keyboard (3 & 1 = 1), while 2 does
    // not (2 & 1 = 0) and counts as refused even if the start was granted. A missing entry reads
    // as 0.
    const bool keyboard = started.results.value(devicesKey).toUInt() & keyboardDevice;
    if (!started.granted() || !keyboard) {
        // Letting go of the session first keeps a late Closed signal from turning the refused
        // state into lost.
        forget();
        setState(State::refused,
            started.outcome == PortalAnswer::Outcome::failed ? portalFailedText + started.reason : refusedText);
        return false;
    }
    // A token serves once: the one this start answered replaces the one it used.
    if (started.results.contains(restoreTokenKey))
        storeToken(started.results.value(restoreTokenKey).toString());
    // An answer without this entry reads as false.
    m_clipboardEnabled = started.results.value(clipboardEnabledKey).toBool();
    // Comes after the clipboard flag is set, since from here on sessionPath() gives out the path
    // and other threads can send keys.
    setState(State::started);
    logger.info("The desktop allows typing");
    return true;
}

RemoteDesktopSession::State RemoteDesktopSession::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::string RemoteDesktopSession::missing() const
{
    std::lock_guard lock(m_mutex);
    return m_missing;
}

// Empty in every state but started, which is how sendKeysym() and the destructor know that there
// is no running session.
QString RemoteDesktopSession::sessionPath() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::started ? m_session : QString();
}

bool RemoteDesktopSession::sendKeysym(uint32_t keysym, bool pressed)
{
    const QString session = sessionPath();
    if (session.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal::service, portal::objectPath, remoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
    // The portal expects the session, the options, a signed keysym and an unsigned state, 1 for
    // pressed and 0 for released; the casts give the arguments those D-Bus types.
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap() << static_cast<int>(keysym)
         << static_cast<uint>(pressed ? 1 : 0);
    // Waits for the reply, so the events of one thread keep their order. The mutex is not held
    // meanwhile, and state() stays available to others.
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        logger.error("The desktop refused a key: " + reply.errorMessage().toStdString());
        return false;
    }
    return true;
}

void RemoteDesktopSession::closed(const QVariantMap&)
{
    {
        // The close of a session already let go of (a refused start closes
        // it) may have been on its way to this object before the watch ended.
        std::lock_guard lock(m_mutex);
        if (m_session.isEmpty())
            return;
    }
    // The lock above has ended by now: forget() and setState() take the same mutex, which cannot
    // be locked twice by one thread.
    logger.error("The desktop took back the grant to type");
    forget();
    setState(State::lost, refusedText);
}

void RemoteDesktopSession::portalOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    // A restart may come as two signals: the first, with an old owner and no new one, marks the
    // session lost; the second, with only a new owner, resumes it below. A single signal with both
    // owners passes through both steps. An empty old owner means that the portal has just
    // appeared, so no grant is lost.
    if (!oldOwner.isEmpty() && state() == State::started) {
        logger.error("The desktop portal went away, and the grant to type with it");
        forget();
        setState(State::lost, "The desktop portal restarted: Tessivar may type once it is allowed again");
    }
    // A stored grant resumes without asking; without one the user asks through Fix.
    if (!newOwner.isEmpty() && state() == State::lost)
        start(false);
}

std::optional<std::string> RemoteDesktopSession::storedToken() const
{
    std::ifstream file(m_tokenFile);
    std::string token;
    // A missing file, an unreadable one and an empty first line all count as no stored grant.
    // Reading by line also drops the newline that storeToken() adds.
    if (!std::getline(file, token) || token.empty())
        return std::nullopt;
    return token;
}

void RemoteDesktopSession::storeToken(const QString& token)
{
    // A failure to save is only logged: the session that has just been granted goes on, and only a
    // later resume is affected.
    try {
        createPrivateDirectories(m_tokenFile.parent_path());
        writePrivateFileAtomically(m_tokenFile, token.toStdString() + "\n");
    } catch (const std::exception& error) {
        logger.error(std::string("The grant to type could not be kept: ") + error.what());
    }
}

// Without a text the old one is cleared, so a session that starts leaves no earlier complaint in
// missing().
void RemoteDesktopSession::setState(State state, std::string missing)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_missing = std::move(missing);
}

// Takes the mutex itself, so callers must not hold it. The state is left alone; callers set the
// new one afterwards.
void RemoteDesktopSession::forget()
{
    std::lock_guard lock(m_mutex);
    // The watch is ended before the path is cleared, because ending it needs the same path. With
    // no session stored there is no watch to end.
    if (!m_session.isEmpty())
        watchClosed(m_bus, m_session, this, false);
    m_session.clear();
    m_clipboardEnabled = false;
}

} // namespace platform
