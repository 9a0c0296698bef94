// User notifications of the desktop: whether they may be shown, and showing one
// at once. A notification posted under the identifier of an earlier one
// replaces it on screen.
#pragma once

#include <QCoroTask>

#include <string>

namespace platform {

// The values are the authorisation codes that the product logs.
enum class NotificationAuthorization { notDetermined = 0, denied = 1, authorized = 2 };

class Notifications {
public:
    virtual ~Notifications() = default;

    virtual QCoro::Task<NotificationAuthorization> authorization() = 0;
    // Asks for permission; true when notifications may be shown. Throws DesktopError
    // (noNotificationService) when there is nobody to ask.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Shows a notification with the default sound; throws DesktopError (requestFailed).
    virtual QCoro::Task<void> post(std::string identifier, std::string title, std::string body) = 0;
};

} // namespace platform
