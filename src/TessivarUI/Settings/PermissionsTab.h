// The Permissions page of the settings window: the microphone, which
// transcription needs, and accessibility and notifications, which are
// optional, each granted or with a button to ask; then a banner that says
// whether transcription can run. The rows follow their services: the page
// checks them when it is shown, when its window comes to the front, and
// every two seconds while it is in view, since the sound server, the
// notification service and the accessibility bus may come and go.
#pragma once

#include <QWidget>

#include <vector>

#ifndef Q_MOC_RUN
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#endif

namespace tessivar {

class PermissionRow;
class SymbolLabel;
class TextLabel;

class PermissionsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds recheckInterval { 2 };

    PermissionsTab(PermissionManager& permissionManager, NotificationManager& notifications, Clock& clock,
        QWidget* parent = nullptr);

    PermissionRow* microphoneRow() const { return m_microphone; }
    PermissionRow* accessibilityRow() const { return m_accessibility; }
    PermissionRow* notificationsRow() const { return m_notifications; }
    QString bannerText() const;
    std::string bannerSymbol() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* banner();
    void showBanner(bool criticalGranted);
    void recheck();
    void checkNotifications();
    void requestNotifications();

    PermissionManager& m_permissionManager;
    NotificationManager& m_notificationManager;
    Clock& m_clock;
    PermissionRow* m_microphone;
    PermissionRow* m_accessibility;
    PermissionRow* m_notifications;
    SymbolLabel* m_bannerSymbol = nullptr;
    TextLabel* m_bannerText = nullptr;
    Clock::Timer m_recheck;
    QObject* m_watchedWindow = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
