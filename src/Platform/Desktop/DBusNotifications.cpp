/*
 * Talks to the desktop's notification service over the session bus without blocking the thread.
 * Every request is built by methodCall() and sent by call(), which turns a missing bus into an
 * error reply, so callers check one message type for all failures. The two authorization methods
 * probe the service with a harmless query, and post() remembers the number the service gave, for
 * replacing the notification later.
 */
#include "Platform/Desktop/DBusNotifications.h"

#include "Platform/Base/Logger.h"
#include "Platform/Desktop/DesktopError.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

const Logger logger("com.tessivar.core", "Notifications");

constexpr auto serviceName = "org.freedesktop.Notifications";
constexpr auto objectPath = "/org/freedesktop/Notifications";
// A notification service answers at once; one that does not is as good as none.
constexpr auto callTimeout = 2000ms;
constexpr auto applicationName = "Tessivar";
constexpr auto defaultSound = "message-new-instant";

QDBusMessage methodCall(const char* method)
{
    // The service name appears twice because the interface has the same name.
    return QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, method);
}

QCoro::Task<QDBusMessage> call(QDBusMessage message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QDBusMessage::createError("org.freedesktop.DBus.Error.NoServer", "No session bus");
    QDBusPendingCall pending = bus.asyncCall(message, static_cast<int>(callTimeout.count()));
    co_return co_await pending;
}

} // namespace

QCoro::Task<NotificationAuthorization> DBusNotifications::authorization()
{
    auto pending = call(methodCall("GetServerInformation"));
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return NotificationAuthorization::authorized;
    // A silent service is logged and reported as undetermined here, whereas requestAuthorization()
    // throws for the same reply.
    logger.notice("No notification service: " + reply.errorMessage().toStdString());
    co_return NotificationAuthorization::notDetermined;
}

QCoro::Task<bool> DBusNotifications::requestAuthorization()
{
    auto pending = call(methodCall("GetServerInformation"));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw DesktopError(DesktopError::Kind::noNotificationService,
            "No notification service: " + reply.errorMessage().toStdString());
    co_return true;
}

QCoro::Task<void> DBusNotifications::post(std::string identifier, std::string title, std::string body)
{
    // Held by value: this object may be gone when the reply arrives.
    const auto serverIdentifiers = m_serverIdentifiers;
    QDBusMessage message = methodCall("Notify");
    const auto known = serverIdentifiers->find(identifier);
    // Zero asks for a new notification. If the service answered 7 to the first post, the next one
    // under that identifier sends 7.
    const uint32_t replaces = known == serverIdentifiers->end() ? 0 : known->second;
    const QVariantMap hints { { "sound-name", QString(defaultSound) } };
    // The order and types must match the Notify signature: application, number to replace, icon,
    // title, body, actions, hints, timeout. The number has to stay a uint32_t, and -1 leaves the
    // display time to the service.
    message << QString(applicationName) << replaces << QString() << QString::fromStdString(title)
            << QString::fromStdString(body) << QStringList() << hints << -1;
    auto pending = call(message);
    const QDBusMessage reply = co_await pending;
    // The reply's first argument is read below, so an empty reply counts as a failure too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw DesktopError(DesktopError::Kind::requestFailed, reply.errorMessage().toStdString());
    (*serverIdentifiers)[identifier] = reply.arguments().constFirst().toUInt();
}

} // namespace platform
