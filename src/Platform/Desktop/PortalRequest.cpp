/*
 * Turns the portal's two-step protocol, a method call followed by a signal on a request object,
 * into one awaitable answer. The caller's token fixes the request's path in advance, so a catcher
 * object can listen there before the call goes out. Either the response or the portal's departure
 * from the bus fills the catcher once and wakes the waiting coroutine. An error reply to the call
 * itself ends the wait early.
 */
#include "Platform/Desktop/PortalRequest.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <chrono>
#include <memory>

namespace platform::portal {
namespace {

using namespace std::chrono_literals;

// A portal started on demand by the bus may take a moment to answer its first call.
constexpr auto versionQueryLimit = 5s;

// Any other code, such as 2, is reported as a failure rather than as the user's refusal.
enum ResponseCode : uint { success = 0, cancelled = 1 };

// Builds the path the portal derives from the caller's bus name and token: ":1.42" with
// "tessivar1" gives "/org/freedesktop/portal/desktop/request/1_42/tessivar1".
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    return objectPath + "/request/" + sender + "/" + token;
}

const QString handleTokenKey = QStringLiteral("handle_token");

// Connects and disconnects with identical arguments, since a disconnect takes effect only if it
// matches the connection.
void connectResponse(QDBusConnection& bus, const QString& path, PortalResponseCatcher* catcher, bool connect)
{
    const QString interface = QStringLiteral("org.freedesktop.portal.Request");
    const QString signal = QStringLiteral("Response");
    if (connect)
        bus.connect(service, path, interface, signal, catcher, SLOT(respond(uint, QVariantMap)));
    else
        bus.disconnect(service, path, interface, signal, catcher, SLOT(respond(uint, QVariantMap)));
}

PortalAnswer failure(std::string reason)
{
    return { PortalAnswer::Outcome::failed, {}, std::move(reason) };
}

} // namespace

QString newToken()
{
    // One counter serves sessions and requests alike. It has no lock, so tokens are to be drawn
    // from one thread.
    static unsigned counter = 0;
    return QStringLiteral("tessivar%1").arg(++counter);
}

QString pathIn(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Blocks the calling thread for up to five seconds. An error, a timeout or an empty reply counts
// as version 0, which callers read as "not offered".
int interfaceVersion(QDBusConnection bus, const QString& interface)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    const QDBusMessage reply
        = bus.call(get, QDBus::Block, static_cast<int>(std::chrono::milliseconds(versionQueryLimit).count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().first().value<QDBusVariant>().variant().toInt();
}

// The parameters are taken by value because the coroutine outlives the caller's expression;
// references could dangle after the first co_await.
QCoro::Task<PortalAnswer> ask(
    QDBusConnection bus, QString interface, QString method, QVariantList arguments, QVariantMap options)
{
    const QString token = newToken();
    options.insert(handleTokenKey, token);
    auto catcher = std::make_unique<PortalResponseCatcher>();
    // A portal that quits sends no response, and without this watcher the wait below would not
    // end.
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(
        &watcher, &QDBusServiceWatcher::serviceUnregistered, catcher.get(), &PortalResponseCatcher::portalLeft);
    // Subscribed before the call: the response may come before the call's reply.
    QString path = requestPath(bus, token);
    connectResponse(bus, path, catcher.get(), true);

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    call.setArguments(arguments << options);
    const QDBusMessage reply = co_await bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return failure(method.toStdString() + ": " + reply.errorMessage().toStdString());
    const QString answeredPath = reply.arguments().isEmpty() ? path : pathIn(reply.arguments().first());
    if (answeredPath != path) {
        // An older portal picks the path itself.
        connectResponse(bus, path, catcher.get(), false);
        connectResponse(bus, answeredPath, catcher.get(), true);
    }
    // The response may have arrived while the call's reply was awaited. Its done signal is then
    // already past, and waiting for it would hang.
    if (!catcher->answered)
        co_await qCoro(catcher.get(), &PortalResponseCatcher::done);
    co_return catcher->answer;
}

} // namespace platform::portal

namespace platform {

// The first answer counts: a late response after portalLeft, or the reverse, changes nothing.
void PortalResponseCatcher::respond(uint code, const QVariantMap& results)
{
    if (answered)
        return;
    answered = true;
    if (code == portal::success) {
        answer = { PortalAnswer::Outcome::granted, results, {} };
    } else if (code == portal::cancelled) {
        answer = { PortalAnswer::Outcome::refused, results, "the user refused" };
    } else {
        answer = { PortalAnswer::Outcome::failed, results, "the desktop could not answer" };
    }
    // Emitted last, because the coroutine that wakes on it reads the answer.
    emit done();
}

void PortalResponseCatcher::portalLeft()
{
    if (answered)
        return;
    answered = true;
    answer = { PortalAnswer::Outcome::failed, {}, "the desktop portal went away" };
    emit done();
}

} // namespace platform
