#include "TessivarCore/Services/NotificationManager.h"

#include "Platform/Desktop/DBusNotifications.h"
#include "Platform/Desktop/DesktopError.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/State/Uuid.h"

#include <QPointer>

namespace tessivar {
namespace {

constexpr std::string_view category = "NotificationManager";
const platform::Logger logger = coreLogger(category);

std::string code(platform::NotificationAuthorization authorization)
{
    return std::to_string(static_cast<int>(authorization));
}

} // namespace

NotificationManager::NotificationManager(std::unique_ptr<platform::Notifications> notifications)
    : m_notifications(std::move(notifications))
{
}

NotificationManager& NotificationManager::shared()
{
    static NotificationManager manager(std::make_unique<platform::DBusNotifications>());
    return manager;
}

QCoro::Task<bool> NotificationManager::requestPermissions()
{
    QPointer<NotificationManager> self(this);
    const auto authorization = co_await m_notifications->authorization();
    if (!self)
        co_return false;
    logger.info("[NotificationManager] 🔍 Current authorization status: " + code(authorization));
    if (authorization == platform::NotificationAuthorization::authorized) {
        logger.info("[NotificationManager] ✅ Already authorized");
        m_permissionGranted = true;
        co_return true;
    }
    if (authorization == platform::NotificationAuthorization::denied) {
        logger.info("[NotificationManager] ⚠️ Previously denied - user must enable in System Settings");
        co_return false;
    }
    logger.info("[NotificationManager] 📝 Requesting notification authorization...");
    try {
        const bool granted = co_await m_notifications->requestAuthorization();
        if (!self)
            co_return granted;
        m_permissionGranted = granted;
        logger.info(granted ? "[NotificationManager] ✅ Notification permissions granted"
                            : "[NotificationManager] ⚠️ Notification permissions denied by user");
        co_return granted;
    } catch (const platform::DesktopError& error) {
        logger.info(std::string("[NotificationManager] ❌ Failed to request notification permissions: ") + error.what());
        co_return false;
    }
}

QCoro::Task<bool> NotificationManager::checkPermissionStatus()
{
    QPointer<NotificationManager> self(this);
    const auto authorization = co_await m_notifications->authorization();
    const bool granted = authorization == platform::NotificationAuthorization::authorized;
    if (self)
        m_permissionGranted = granted;
    logger.info(std::string("[NotificationManager] Permission status checked: ") + (granted ? "granted" : "denied"));
    co_return granted;
}

void NotificationManager::sendNotification(std::string title, std::string body, std::optional<std::string> identifier)
{
    std::string chosen = identifier ? *identifier : Uuid::random().toString();
    QMetaObject::invokeMethod(
        this,
        [this, title = std::move(title), body = std::move(body), chosen = std::move(chosen)] {
            post(title, body, chosen);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> NotificationManager::post(std::string title, std::string body, std::string identifier)
{
    QPointer<NotificationManager> self(this);
    const auto authorization = co_await m_notifications->authorization();
    if (!self)
        co_return;
    if (authorization != platform::NotificationAuthorization::authorized) {
        logger.info("[NotificationManager] ⚠️ Cannot send notification - permissions not granted (status: "
            + code(authorization) + ")");
        co_return;
    }
    try {
        auto posting = m_notifications->post(identifier, title, body);
        co_await posting;
        logger.info("[NotificationManager] ✅ Notification sent: " + title);
    } catch (const platform::DesktopError& error) {
        logger.info(std::string("[NotificationManager] ❌ Failed to send notification: ") + error.what());
    }
}

} // namespace tessivar
