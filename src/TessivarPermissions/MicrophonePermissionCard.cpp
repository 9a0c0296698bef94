/*
 * Asks for the microphone and then polls the permission manager, showing a spinner meanwhile. The
 * granted state does not come from the polling loop: it arrives through the subscription to
 * microphoneStatus, while the loop decides how long the card stays in its requesting state.
 */
#include "TessivarPermissions/MicrophonePermissionCard.h"

#include "TessivarPermissions/OnboardingCardLayout.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/Spinner.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
// Ten pauses of 500 ms give the five seconds of polling.
constexpr auto checkInterval = 500ms;
constexpr int checks = 10;

} // namespace

MicrophonePermissionCard::MicrophonePermissionCard(PermissionManager& permissionManager, Clock& clock, QWidget* parent)
    : PermissionCard({ "mic.fill", "Microphone access",
                         "Tessivar needs your microphone to transcribe your voice. Your data never leaves your Mac.",
                         "Allow microphone access" },
        parent)
    , m_permissions(permissionManager)
    , m_clock(clock)
    , m_spinner(new Spinner(16))
{
    requestArea()->setSpacing(cardSpacing);
    requestArea()->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_spinner->hide();
    connect(requestButton(), &QPushButton::clicked, this, [this] { request(); });
    m_subscriptions.push_back(m_permissions.microphoneStatus.subscribe(
        [this](PermissionStatus status) { setGranted(status == PermissionStatus::authorized); }));
}

void MicrophonePermissionCard::requestingChanged()
{
    m_spinner->setVisible(isRequesting());
}

QCoro::Task<void> MicrophonePermissionCard::request()
{
    // The click handler drops the task, so the coroutine can outlive the card. The weak pointer
    // expires with m_alive and must be tested after every co_await before a member is touched.
    const std::weak_ptr<bool> alive = m_alive;
    setRequesting(true);
    auto requesting = m_permissions.requestMicrophonePermission();
    co_await requesting;
    for (int check = 0; check < checks && !alive.expired(); ++check) {
        auto pause = m_clock.sleep(checkInterval);
        co_await pause;
        if (alive.expired())
            co_return;
        auto checking = m_permissions.checkPermissions();
        co_await checking;
        // The expiry test stands first because hasMicrophonePermission() is reached through this.
        if (alive.expired() || m_permissions.hasMicrophonePermission())
            break;
    }
    if (!alive.expired())
        setRequesting(false);
}

} // namespace tessivar
