/*
 * Reads and requests the notification permission and passes the answers on to the owner. Two
 * coroutines do the work: checkStatus() reads once whenever the card is shown, and request() asks
 * and then polls. Both end in setPermissionGranted(), which updates the card and then calls the
 * callback. The banner and the spinner follow the requesting state.
 */
#include "TessivarPermissions/NotificationPermissionCard.h"

#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
constexpr auto checkInterval = 1s;
// With one-second pauses, fifteen checks make the 15 s limit.
constexpr int checks = 15;

QWidget* makeBanner()
{
    auto* banner = new Card(bannerLook(Tone::orange, 0.1));
    banner->setLook({ Tone::orange, 0.1, 8, false });
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* look = new TextLabel(
        "👆 Look for a notification banner at the top of your screen", textStyleFont(TextStyle::callout), Tone::orange);
    look->setAlignment(Qt::AlignCenter);
    column->addWidget(look);
    auto* click = new TextLabel(
        "Click \"Options\" then \"Allow\" to enable notifications", textStyleFont(TextStyle::caption), Tone::secondary);
    click->setAlignment(Qt::AlignCenter);
    column->addWidget(click);
    return banner;
}

} // namespace

NotificationPermissionCard::NotificationPermissionCard(bool permissionGranted, GrantedChanged onGrantedChanged,
    NotificationManager& notifications, Clock& clock, QWidget* parent)
    : PermissionCard({ "bell.badge.fill", "Notifications",
                         "Get notified when transcription finishes or models download. You can skip this step if you "
                         "prefer.",
                         "Allow notifications" },
        parent)
    , m_onGrantedChanged(std::move(onGrantedChanged))
    , m_notifications(notifications)
    , m_clock(clock)
    , m_banner(makeBanner())
    , m_spinner(new Spinner(16))
{
    insertBanner(m_banner);
    requestArea()->setSpacing(12);
    requestArea()->addWidget(m_spinner, 0, Qt::AlignHCenter);
    connect(requestButton(), &QPushButton::clicked, this, [this] { request(); });
    // setGranted() is called directly so that the initial value, which the owner passed in, is not
    // reported back to it.
    setGranted(permissionGranted);
    // The qualified name spells out that this class's version runs; during construction no
    // override of a further subclass could be reached.
    NotificationPermissionCard::requestingChanged(); // the card is whole: show the state it starts in
}

void NotificationPermissionCard::requestingChanged()
{
    m_banner->setVisible(isRequesting());
    m_spinner->setVisible(isRequesting());
}

// Reports refusals as well as grants, and repeats an unchanged answer, so the callback must cope
// with the same value twice.
void NotificationPermissionCard::setPermissionGranted(bool granted)
{
    setGranted(granted);
    if (m_onGrantedChanged)
        m_onGrantedChanged(granted);
}

void NotificationPermissionCard::showEvent(QShowEvent* event)
{
    PermissionCard::showEvent(event);
    checkStatus();
}

QCoro::Task<void> NotificationPermissionCard::checkStatus()
{
    // The card may be destroyed while the answer is pending; once the weak pointer has expired,
    // neither the card nor its callback may be used.
    const std::weak_ptr<bool> alive = m_alive;
    auto checking = m_notifications.checkPermissionStatus();
    const bool granted = co_await checking;
    if (!alive.expired())
        setPermissionGranted(granted);
}

QCoro::Task<void> NotificationPermissionCard::request()
{
    const std::weak_ptr<bool> alive = m_alive;
    setRequesting(true);
    auto requesting = m_notifications.requestPermissions();
    bool granted = co_await requesting;
    // A yes to the first request skips the loop. Otherwise it stops at the first yes, or leaves
    // granted false after the last check.
    for (int check = 0; !granted && check < checks; ++check) {
        if (alive.expired())
            co_return;
        auto pause = m_clock.sleep(checkInterval);
        co_await pause;
        if (alive.expired())
            co_return;
        auto checking = m_notifications.checkPermissionStatus();
        granted = co_await checking;
    }
    // Covers the awaits that no test inside the loop follows: a first answer of yes, and the final
    // status check.
    if (alive.expired())
        co_return;
    // The answer is set before requesting ends, so the card already knows the result when the
    // banner and spinner disappear.
    setPermissionGranted(granted);
    setRequesting(false);
}

} // namespace tessivar
