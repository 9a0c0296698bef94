/*
 * Settles which copy runs by trying the socket in a fixed order: hand the message over, listen,
 * hand over again, and only then clear the path and listen anew. The sending side uses blocking
 * calls with time limits, while the receiving side is driven by signals and needs an event loop.
 * Both sides rely on a newline to end the message.
 */
#include "Platform/Desktop/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr auto connectLimit = 1000ms;
constexpr auto writeLimit = 1000ms;

int milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(duration.count());
}

} // namespace

SingleInstance::SingleInstance(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
    // Read when listening starts, so it must be set before listen.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath("tessivar.socket");
}

SingleInstance::Role SingleInstance::claim(const QString& message)
{
    if (handOver(message))
        return Role::handedOver;
    if (listen())
        return Role::running;
    // Another copy may have started listening meanwhile; else the socket is stale.
    if (handOver(message))
        return Role::handedOver;
    // Removing the path before the second attempt failed could cut off a copy that had just begun
    // to listen there.
    QLocalServer::removeServer(m_socketPath);
    listen();
    return Role::running;
}

bool SingleInstance::handOver(const QString& message) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(milliseconds(connectLimit)))
        return false;
    socket.write(message.toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(milliseconds(writeLimit));
    socket.disconnectFromServer();
    return written;
}

bool SingleInstance::listen()
{
    return m_server.listen(m_socketPath);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Without this the server would keep every finished socket as its child until its own end.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A message may arrive in pieces, so nothing is read until its newline is there. A
            // sender that passes the limit without one is cut off.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessageBytes)
                    socket->abort();
                return;
            }
            const QString message = QString::fromUtf8(socket->readLine(maximumMessageBytes)).trimmed();
            socket->disconnectFromServer();
            if (onMessage)
                onMessage(message);
        });
    }
}

} // namespace platform
