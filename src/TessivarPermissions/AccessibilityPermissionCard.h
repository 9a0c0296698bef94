// The auto-paste page: asks for the right to send keys to other programs,
// then checks it every second for up to 30 s while the user enables it in
// the desktop's settings; "Skip for now" moves on without it. Leaving the
// page stops the checks and returns the card to idle.
#pragma once

#include "TessivarPermissions/PermissionCard.h"

#ifndef Q_MOC_RUN
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/PermissionManager.h"

#include <QCoroTask>
#endif

#include <functional>
#include <memory>
#include <vector>

namespace tessivar {

class SecondaryButton;
class Spinner;

class AccessibilityPermissionCard : public PermissionCard {
    Q_OBJECT
public:
    AccessibilityPermissionCard(
        PermissionManager& permissionManager, Clock& clock, std::function<void()> onSkip, QWidget* parent = nullptr);

    QCoro::Task<void> request();
    bool isChecking() const { return static_cast<bool>(m_checkingTimer); }
    SecondaryButton* skipButton() const { return m_skipButton; }

protected:
    void requestingChanged() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startChecking();
    void checkTrust();
    void cleanupTimers();

    PermissionManager& m_permissions;
    Clock& m_clock;
    std::function<void()> m_onSkip;
    QWidget* m_hint;
    SecondaryButton* m_skipButton;
    Clock::Timer m_checkingTimer;
    Clock::Timer m_timeout;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
