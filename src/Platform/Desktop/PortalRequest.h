// One call to a desktop portal whose answer comes later, on a request object of
// its own: the portal's response and results, or why none will come (the call
// failed, or the portal left the bus before it answered).
#pragma once

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <string>

namespace platform {

struct PortalAnswer {
    enum class Outcome { granted, refused, failed };

    Outcome outcome = Outcome::failed;
    QVariantMap results;
    // Why it was refused or failed, for the log.
    std::string reason;

    bool granted() const { return outcome == Outcome::granted; }
};

namespace portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Calls the method with the arguments and then the options, to which a handle
// token is added, and awaits the request's response.
QCoro::Task<PortalAnswer> ask(
    QDBusConnection bus, QString interface, QString method, QVariantList arguments, QVariantMap options = {});

// A token for a session or a request that no other call of this process uses.
QString newToken();

// The version of the portal interface, none when no portal offers it.
int interfaceVersion(QDBusConnection bus, const QString& interface);

// The object path in a result, whether the portal sent it as a path or a string.
QString pathIn(const QVariant& value);

} // namespace portal

// Receives one request's response; public for the signal connection only.
class PortalResponseCatcher : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    PortalAnswer answer;

public slots:
    void respond(uint code, const QVariantMap& results);
    void portalLeft();

signals:
    void done();
};

} // namespace platform
