// The desktop portal's remote-desktop session, keyboard only: the grant to send
// key events to the focused window, and, where the portal offers it on the same
// grant, the clipboard. The desktop asks the user once; its restore token, kept
// in a file that only the user may read, lets later starts resume the grant
// without asking. A token serves once, so the one each start answers replaces it.
// A grant that the desktop takes back, or that ends with the portal, is lost
// until the next start.
#pragma once

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct PortalAnswer;

class RemoteDesktopSession : public QObject {
    Q_OBJECT
public:
    enum class State { none, starting, started, refused, lost };

    // The token file; the standard one is in the user's configuration folder.
    explicit RemoteDesktopSession(
        std::filesystem::path tokenFile = standardTokenFile(), QDBusConnection bus = QDBusConnection::sessionBus());
    ~RemoteDesktopSession() override;

    static std::filesystem::path standardTokenFile();
    // True when a portal on the bus offers a remote keyboard.
    static bool isOffered(QDBusConnection bus = QDBusConnection::sessionBus());

    // Starts the session; asks the user only when allowed to, else only resumes a
    // stored grant. True when the session runs.
    QCoro::Task<bool> start(bool mayAskUser);
    State state() const;
    // What is missing, in the user's words; empty while the session runs.
    std::string missing() const;
    bool clipboardEnabled() const { return m_clipboardEnabled; }
    QString sessionPath() const;

    // One key event by keysym, from any thread. False when the portal refused it.
    bool sendKeysym(uint32_t keysym, bool pressed);

private slots:
    void closed(const QVariantMap& details);
    void portalOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    QCoro::Task<bool> establish(bool mayAskUser);
    void adoptSession(const QString& session);
    bool adoptStart(const PortalAnswer& started);
    std::optional<std::string> storedToken() const;
    void storeToken(const QString& token);
    void setState(State state, std::string missing = {});
    void forget();

    std::filesystem::path m_tokenFile;
    QDBusConnection m_bus;
    QDBusServiceWatcher m_portalWatcher;
    int m_version = 0;
    mutable std::mutex m_mutex; // the session path and state, read by key-sending threads
    QString m_session;
    State m_state = State::none;
    std::string m_missing;
    bool m_clipboardEnabled = false;
};

} // namespace platform
