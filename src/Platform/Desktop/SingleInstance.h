// Keeps one running copy of the application per user. The first copy listens on
// a local socket in the user's runtime folder; a later copy hands it one line
// ("show", or "open" and a URL) and leaves. The socket's folder belongs to the
// user alone, and the socket itself is made for the user only.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { running, handedOver };

    // A message is one line of at most this many bytes; longer ones are dropped.
    static constexpr qint64 maximumMessageBytes = 16 * 1024;

    explicit SingleInstance(QString socketPath = defaultSocketPath());

    // "$XDG_RUNTIME_DIR/tessivar.socket", or beside the temporary folder without one.
    static QString defaultSocketPath();

    // Hands the message to a running copy; when none answers, this copy becomes
    // the running one and hears the messages of later ones.
    Role claim(const QString& message);

    std::function<void(const QString& message)> onMessage;

private:
    bool handOver(const QString& message) const;
    bool listen();
    void accept();

    QString m_socketPath;
    QLocalServer m_server;
};

} // namespace platform
