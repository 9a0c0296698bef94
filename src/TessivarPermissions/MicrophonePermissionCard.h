// The microphone page: asks for the microphone and, since an earlier answer
// brings no prompt, checks again every half second for about five seconds
// before the button is offered again.
#pragma once

#include "TessivarPermissions/PermissionCard.h"

#ifndef Q_MOC_RUN
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/PermissionManager.h"

#include <QCoroTask>
#endif

#include <memory>
#include <vector>

namespace tessivar {

class Spinner;

class MicrophonePermissionCard : public PermissionCard {
    Q_OBJECT
public:
    MicrophonePermissionCard(PermissionManager& permissionManager, Clock& clock, QWidget* parent = nullptr);

    QCoro::Task<void> request();

protected:
    void requestingChanged() override;

private:
    PermissionManager& m_permissions;
    Clock& m_clock;
    Spinner* m_spinner;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
