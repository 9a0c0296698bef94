// The notifications page: optional. On coming on screen it reads whether
// notifications are allowed; its button asks for them and, when the first
// answer is no, checks again every second for up to 15 s. Each answer is
// handed to the flow, which decides on the model-ready notification.
#pragma once

#include "TessivarPermissions/PermissionCard.h"

#ifndef Q_MOC_RUN
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/NotificationManager.h"

#include <QCoroTask>
#endif

#include <functional>
#include <memory>

namespace tessivar {

class Spinner;

class NotificationPermissionCard : public PermissionCard {
    Q_OBJECT
public:
    using GrantedChanged = std::function<void(bool)>;

    NotificationPermissionCard(bool permissionGranted, GrantedChanged onGrantedChanged,
        NotificationManager& notifications, Clock& clock, QWidget* parent = nullptr);

    QCoro::Task<void> request();
    QCoro::Task<void> checkStatus();
    QWidget* hintBanner() const { return m_banner; }

protected:
    void requestingChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    void setPermissionGranted(bool granted);

    GrantedChanged m_onGrantedChanged;
    NotificationManager& m_notifications;
    Clock& m_clock;
    QWidget* m_banner;
    Spinner* m_spinner;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
