/*
 * Binds one shortcut through the GlobalShortcuts portal over D-Bus and turns its signals into
 * calls of the press handler. bind() starts the coroutine establish(), which creates a session,
 * asks for the keys and passes the answer to adopt(); bind() serves events meanwhile and may
 * return before the answer comes. Later signals are matched against m_session and change the same
 * state. m_generation marks each attempt, so that a coroutine resumed after unbind() or a new
 * attempt stops without touching anything.
 */
#include "Platform/Desktop/PortalGlobalShortcut.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/CommandShortcut.h"
#include "Platform/Desktop/PortalRequest.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <array>
#include <chrono>
#include <strings.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view logCategory = "GlobalShortcut";
const QString interfaceName = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// How long binding waits for the desktop before it answers "not yet": a desktop
// that binds by itself answers well within it, one that asks the user does not.
constexpr auto bindingWait = 3s;
// An upper limit for one round of event processing, after which the condition and the total time
// are looked at again.
constexpr auto eventSlice = 20ms;

const Logger logger("com.tessivar.core", std::string(logCategory));

// The trigger in the form of the portal's shortcut names: "CTRL+ALT+space".
QString triggerOf(const KeyCombination& combination)
{
    // The array fixes the order of the modifiers whatever order the combination was built in; the
    // key name follows unchanged, so shift and super with "F5" give "SHIFT+LOGO+F5".
    static constexpr std::array<std::pair<Modifier, const char*>, 4> names { {
        { Modifier::control, "CTRL" },
        { Modifier::alt, "ALT" },
        { Modifier::shift, "SHIFT" },
        { Modifier::super, "LOGO" },
    } };
    QString trigger;
    for (const auto& [modifier, name] : names) {
        if (combination.has(modifier))
            trigger += QString(name) + "+";
    }
    return trigger + QString::fromStdString(combination.key);
}

// GCC 12 cannot build string literals into a coroutine's frame: the coroutine
// takes its texts from here.
const QString createSession = QStringLiteral("CreateSession");
const QString bindShortcuts = QStringLiteral("BindShortcuts");
const QString sessionHandleKey = QStringLiteral("session_handle");
const QString shortcutsKey = QStringLiteral("shortcuts");

QVariantMap sessionOptions()
{
    return { { QStringLiteral("session_handle_token"), portal::newToken() } };
}

// Asks for a single shortcut under shortcutId, the same id that adopt() and the signal handlers
// look for. The trigger is a preference: the desktop may bind other keys, which is why its answer
// is read back.
QVariantList bindArguments(const QString& session, const KeyCombination& preferred)
{
    const PortalShortcut wanted { QString::fromLatin1(PortalGlobalShortcut::shortcutId),
        { { QStringLiteral("description"), QStringLiteral("Start or stop a dictation") },
            { QStringLiteral("preferred_trigger"), triggerOf(preferred) } } };
    return { QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(PortalShortcutList { wanted }),
        QString() };
}

void serveEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer waited;
    waited.start();
    // User input is left out so that no click or key press acts on the program while bind() is
    // still on the stack. The condition is tested first, so an answer already there costs no wait.
    while (!done() && waited.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, static_cast<int>(eventSlice.count()));
}

} // namespace

PortalGlobalShortcut::PortalGlobalShortcut(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_portalWatcher(portal::service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // The list type is registered before the connections, since ShortcutsChanged carries it. These
    // three connections last as long as the object and hear every session; the handlers sort out
    // their own by its path.
    registerPortalShortcutTypes();
    connect(
        &m_portalWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PortalGlobalShortcut::portalOwnerChanged);
    m_bus.connect(portal::service, portal::objectPath, interfaceName, QStringLiteral("Activated"), this,
        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(portal::service, portal::objectPath, interfaceName, QStringLiteral("Deactivated"), this,
        SLOT(deactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(portal::service, portal::objectPath, interfaceName, QStringLiteral("ShortcutsChanged"), this,
        SLOT(shortcutsChanged(QDBusObjectPath, platform::PortalShortcutList)));
}

PortalGlobalShortcut::~PortalGlobalShortcut()
{
    closeSession();
}

bool PortalGlobalShortcut::isOffered(QDBusConnection bus)
{
    return portal::interfaceVersion(bus, interfaceName) >= 1;
}

std::optional<KeyCombination> PortalGlobalShortcut::bind(
    std::span<const KeyCombination> candidates, PressHandler onPress)
{
    // Must come first: it ends the earlier session, outdates its coroutine and empties the very
    // fields that are filled next.
    unbind();
    m_candidates.assign(candidates.begin(), candidates.end());
    m_onPress = std::move(onPress);
    if (m_candidates.empty())
        return std::nullopt;
    m_state = State::binding;
    establish(m_generation);
    // Leaving the loop by timeout does not cancel establish(): the result is then none, and
    // m_bound is filled when the desktop answers.
    serveEventsUntil([this] { return m_state != State::binding; }, bindingWait);
    return m_bound;
}

void PortalGlobalShortcut::unbind()
{
    // A coroutine still waiting for the portal compares its own number with this one when it
    // resumes, and gives up.
    ++m_generation;
    closeSession();
    m_state = State::idle;
    m_onPress = nullptr;
    m_candidates.clear();
}

std::optional<KeyCombination> PortalGlobalShortcut::firstAvailable(std::span<const KeyCombination> candidates)
{
    // The state alone does not tell: shortcutsChanged() can fill m_bound after a refusal without
    // changing m_state, and keys that are bound take precedence over the command's.
    if (m_state == State::refused && !m_bound)
        return CommandShortcut().firstAvailable(candidates);
    return m_bound;
}

QCoro::Task<void> PortalGlobalShortcut::establish(uint64_t generation)
{
    // The object may be destroyed while the coroutine waits, so after each co_await the guarded
    // pointer is tested before any member is used.
    QPointer<PortalGlobalShortcut> self(this);
    const PortalAnswer created = co_await portal::ask(m_bus, interfaceName, createSession, {}, sessionOptions());
    if (!self || generation != self->m_generation)
        co_return;
    if (!created.granted()) {
        logger.error("The desktop gave no shortcut session: " + created.reason);
        self->m_state = State::refused;
        co_return;
    }
    self->m_session = portal::pathIn(created.results.value(sessionHandleKey));
    // Connected before the keys are asked for, so that a session ended while the user is still
    // deciding is noticed.
    self->connectSessionSignals(true);
    // Only the first candidate is proposed; the others serve adopt() for recognising what the
    // desktop chose.
    const PortalAnswer bound = co_await portal::ask(
        m_bus, interfaceName, bindShortcuts, bindArguments(self->m_session, self->m_candidates.front()));
    if (!self || generation != self->m_generation)
        co_return;
    if (!bound.granted()) {
        logger.notice("The desktop did not bind the shortcut: " + bound.reason);
        self->m_state = State::refused;
        co_return;
    }
    self->adopt(portalShortcutsIn(bound.results.value(shortcutsKey)));
    // A granted request can still come without our shortcut in its list; adopt() then leaves
    // m_bound empty, and that counts as a refusal.
    self->m_state = self->m_bound ? State::bound : State::refused;
}

void PortalGlobalShortcut::adopt(const PortalShortcutList& shortcuts)
{
    const auto ours = std::find_if(
        shortcuts.begin(), shortcuts.end(), [](const PortalShortcut& shortcut) { return shortcut.id == shortcutId; });
    if (ours == shortcuts.end()) {
        m_bound.reset();
        logger.notice("The desktop bound no keys to the shortcut");
        return;
    }
    const std::string named = ours->properties.value(QStringLiteral("trigger_description")).toString().toStdString();
    // The keys as the desktop names them; where they are one of ours, the keys too.
    const auto same = std::find_if(m_candidates.begin(), m_candidates.end(), [&](const KeyCombination& candidate) {
        return strcasecmp(candidate.description().c_str(), named.c_str()) == 0;
    });
    // When the desktop's text equals a candidate's description, case aside, the result has that
    // candidate's key and modifiers. Otherwise it has only a name to show.
    KeyCombination combination = same != m_candidates.end() ? *same : KeyCombination {};
    combination.desktopName = named.empty() ? "the shortcut set for Tessivar in the desktop's settings" : named;
    m_bound = combination;
    logger.info("Bound " + combination.description());
}

void PortalGlobalShortcut::activated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != m_session || id != shortcutId || m_held)
        return;
    // Until a release has been reported, m_held stays false and each activation counts as a press.
    // After the first Deactivated signal, a second activation without a release between them is
    // dropped.
    m_held = m_releasesReported;
    if (m_onPress)
        m_onPress();
}

void PortalGlobalShortcut::deactivated(
    const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (session.path() != m_session || id != shortcutId)
        return;
    m_releasesReported = true;
    m_held = false;
}

void PortalGlobalShortcut::shortcutsChanged(const QDBusObjectPath& session, const PortalShortcutList& shortcuts)
{
    if (session.path() == m_session)
        adopt(shortcuts);
}

void PortalGlobalShortcut::sessionClosed(const QVariantMap&)
{
    logger.error("The desktop ended the shortcut's session; the shortcut is gone");
    // The candidates and the handler are kept, so the portal's return can bind again without a new
    // bind().
    forgetSession();
    m_state = State::refused;
}

void PortalGlobalShortcut::portalOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    // The sessions of a portal that left are gone with it.
    if (!oldOwner.isEmpty() && !m_session.isEmpty()) {
        // No Close call is sent, as closeSession() would do, because the owner of the session is
        // gone. When one owner replaces another directly, both names are set and the new binding
        // follows in the same call.
        forgetSession();
        logger.error("The desktop portal went away; the shortcut is gone until it returns");
    }
    // Without candidates nobody wants a shortcut: nothing was bound yet, or unbind() cleared them.
    if (newOwner.isEmpty() || m_candidates.empty())
        return;
    logger.notice("The desktop portal is back; binding the shortcut again");
    m_state = State::binding;
    // The raised number outdates an attempt still waiting. Nothing waits here; the keys appear in
    // m_bound later.
    establish(++m_generation);
}

void PortalGlobalShortcut::closeSession()
{
    if (m_session.isEmpty())
        return;
    // The reply is not awaited, so neither unbind() nor the destructor blocks on the portal. The
    // call needs the path that forgetSession() clears.
    m_bus.asyncCall(
        QDBusMessage::createMethodCall(portal::service, m_session, sessionInterface, QStringLiteral("Close")));
    forgetSession();
}

void PortalGlobalShortcut::forgetSession()
{
    // The disconnect also needs the path and so precedes clear(). State, candidates and handler
    // are left to the caller, since each caller treats them differently.
    if (!m_session.isEmpty())
        connectSessionSignals(false);
    m_session.clear();
    m_bound.reset();
    m_held = false;
}

void PortalGlobalShortcut::connectSessionSignals(bool connect)
{
    if (connect)
        m_bus.connect(portal::service, m_session, sessionInterface, QStringLiteral("Closed"), this,
            SLOT(sessionClosed(QVariantMap)));
    else
        m_bus.disconnect(portal::service, m_session, sessionInterface, QStringLiteral("Closed"), this,
            SLOT(sessionClosed(QVariantMap)));
}

} // namespace platform
