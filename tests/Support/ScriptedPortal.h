// The test's hold on the scripted desktop behind the portal (scripted-portal):
// what it answers, the presses and take-backs it makes, and the calls it saw.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace testing_support {

class ScriptedPortal {
public:
    enum Response : uint { granted = 0, cancelled = 1, failed = 2 };

    // The desktop's side behind the real portal daemon, or the portal itself.
    enum class Role { desktop, portal };

    explicit ScriptedPortal(Role role = Role::desktop)
        : m_service(role == Role::desktop ? "org.freedesktop.impl.portal.desktop.tessivartest"
                                          : "org.freedesktop.portal.Desktop")
    {
    }

    void setResponse(const QString& method, Response response) { call("SetResponse", { method, uint(response) }); }
    void setTrigger(const QString& description) { call("SetTrigger", { description }); }
    void press(const QString& shortcutId) { call("Press", { shortcutId }); }
    // Takes every grant back, as a user does in the desktop's settings.
    void revoke() { call("Revoke", {}); }
    QStringList calls() { return QDBusReply<QStringList>(call("Calls", {})).value(); }
    QByteArray received(const QString& mimeType)
    {
        return QDBusReply<QByteArray>(call("Received", { mimeType })).value();
    }

    // Whether a call starting with the text was seen.
    bool saw(const QString& start)
    {
        const QStringList seen = calls();
        return std::any_of(seen.begin(), seen.end(), [&](const QString& line) { return line.startsWith(start); });
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            m_service, "/org/tessivar/ScriptedPortal", "org.tessivar.ScriptedPortal", method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message);
    }

private:
    QString m_service;
};

// The pid of the portal daemon the test desktop started, zero without one.
inline int portalDaemonPid()
{
    const char* pid = std::getenv("TEST_DESKTOP_PORTAL_PID");
    return pid ? std::atoi(pid) : 0;
}

} // namespace testing_support
