// The application's user notifications: asks whether they may be shown, reports
// it, and shows one at once. Callers reach it through shared(); it runs on the
// main thread and never blocks its callers.
#pragma once

#ifndef Q_MOC_RUN
#include "Platform/Desktop/Notifications.h"
#endif

// The code generator of QObject cannot parse the coroutine library's concepts.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif
#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class NotificationManager : public QObject {
    Q_OBJECT
public:
    explicit NotificationManager(std::unique_ptr<platform::Notifications> notifications);

    // The one instance, on the session bus's notification service.
    static NotificationManager& shared();

    QCoro::Task<bool> requestPermissions();
    QCoro::Task<bool> checkPermissionStatus();
    // Returns at once; the notification is posted in a task of its own. Without an
    // identifier a fresh UUID is used, so nothing is replaced.
    void sendNotification(std::string title, std::string body, std::optional<std::string> identifier = std::nullopt);

    bool permissionGranted() const { return m_permissionGranted; }

private:
    QCoro::Task<void> post(std::string title, std::string body, std::string identifier);

    std::unique_ptr<platform::Notifications> m_notifications;
    bool m_permissionGranted = false;
};

} // namespace tessivar
