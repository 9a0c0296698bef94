// The global shortcut through the desktop portal: the desktop binds it, perhaps
// after asking the user, and tells which keys it bound. The binding lives in a
// portal session; when the portal restarts, the shortcut is bound again in a new
// one, and when the desktop closes the session, the shortcut is gone until the
// next binding.
#pragma once

#include "Platform/Desktop/GlobalShortcut.h"
#include "Platform/Desktop/PortalShortcutList.h"

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>

#include <memory>
#include <vector>

namespace platform {

class PortalGlobalShortcut final : public QObject, public GlobalShortcut {
    Q_OBJECT
public:
    // The portal's identifier of the one shortcut.
    static constexpr const char* shortcutId = "toggleDictation";

    explicit PortalGlobalShortcut(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalGlobalShortcut() override;

    // True when a portal on the bus offers global shortcuts.
    static bool isOffered(QDBusConnection bus = QDBusConnection::sessionBus());

    // Waits a little for the desktop's answer; when it comes later (the desktop
    // asks the user), the keys it bound are answered from then on.
    std::optional<KeyCombination> bind(std::span<const KeyCombination> candidates, PressHandler onPress) override;
    void unbind() override;
    // The keys bound now; the portal tells nothing before a binding. Where the
    // desktop bound no keys, those the user gives "tessivar --toggle".
    std::optional<KeyCombination> firstAvailable(std::span<const KeyCombination> candidates) override;
    std::optional<KeyCombination> boundCombination() const override { return m_bound; }

private slots:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);
    void deactivated(
        const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);
    void shortcutsChanged(const QDBusObjectPath& session, const platform::PortalShortcutList& shortcuts);
    void sessionClosed(const QVariantMap& details);
    void portalOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    enum class State { idle, binding, bound, refused };

    QCoro::Task<void> establish(uint64_t generation);
    void adopt(const PortalShortcutList& shortcuts);
    void closeSession();
    void forgetSession();
    void connectSessionSignals(bool connect);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_portalWatcher;
    std::vector<KeyCombination> m_candidates;
    PressHandler m_onPress;
    State m_state = State::idle;
    uint64_t m_generation = 0;
    QString m_session;
    std::optional<KeyCombination> m_bound;
    // Some desktops tell releases too; only those let a held key be told from a new press.
    bool m_releasesReported = false;
    bool m_held = false;
};

} // namespace platform
