// Notifications through the org.freedesktop.Notifications service of the session
// bus. They are authorised while the service answers; there is no prompt. The
// service's own number of each posted identifier is kept, so a later post under
// the same identifier replaces the notification instead of adding one.
#pragma once

#include "Platform/Desktop/Notifications.h"

#include <map>
#include <memory>

namespace platform {

class DBusNotifications final : public Notifications {
public:
    QCoro::Task<NotificationAuthorization> authorization() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<void> post(std::string identifier, std::string title, std::string body) override;

private:
    std::shared_ptr<std::map<std::string, uint32_t>> m_serverIdentifiers
        = std::make_shared<std::map<std::string, uint32_t>>();
};

} // namespace platform
