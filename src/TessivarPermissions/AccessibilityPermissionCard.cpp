/*
 * Shows the auto-paste permission card and, after a request, waits for the user to grant access. A
 * click runs request(), which enters the requesting state, awaits the permission manager and then
 * starts a repeating check and a timeout. The checks do not change the card themselves: they have
 * the manager publish a status, which reaches the card through the constructor's subscription. A
 * grant, the timeout or hiding the card leads to cleanupTimers(), which ends the waiting.
 */
#include "TessivarPermissions/AccessibilityPermissionCard.h"

#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"

#include <QBoxLayout>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
constexpr auto checkInterval = 1s;
constexpr auto checkingWindow = 30s;

QWidget* makeHint()
{
    auto* hint = new QWidget;
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new Spinner(13));
    row->addWidget(
        new TextLabel("Please enable Tessivar in System Settings", textStyleFont(TextStyle::caption), Tone::secondary));
    return hint;
}

} // namespace

AccessibilityPermissionCard::AccessibilityPermissionCard(
    PermissionManager& permissionManager, Clock& clock, std::function<void()> onSkip, QWidget* parent)
    : PermissionCard({ "arrow.right.doc.on.clipboard", "Auto-paste",
                         "Allow Tessivar to paste automatically into your current app. You can always copy manually "
                         "if you prefer.",
                         "Allow accessibility access" },
        parent)
    , m_permissions(permissionManager)
    , m_clock(clock)
    , m_onSkip(std::move(onSkip))
    , m_hint(makeHint())
    , m_skipButton(new SecondaryButton("Skip for now", SecondaryButton::plain(Tone::secondary, 13)))
{
    requestArea()->setSpacing(16);
    requestArea()->addWidget(m_hint, 0, Qt::AlignHCenter);
    requestArea()->addWidget(m_skipButton, 0, Qt::AlignHCenter);
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle,
    // possibly past the end of the card.
    connect(requestButton(), &QPushButton::clicked, this, [this] { request(); });
    connect(m_skipButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_onSkip)
            m_onSkip();
    });
    m_subscriptions.push_back(m_permissions.accessibilityStatus.subscribe([this](PermissionStatus status) {
        const bool granted = status == PermissionStatus::authorized;
        setGranted(granted);
        // Any other status leaves the timers running, so an early refusal does not end the wait.
        if (granted)
            cleanupTimers();
    }));
    AccessibilityPermissionCard::requestingChanged(); // the card is whole: show the state it starts in
}

void AccessibilityPermissionCard::requestingChanged()
{
    m_hint->setVisible(isRequesting());
    m_skipButton->setVisible(!isRequesting());
}

QCoro::Task<void> AccessibilityPermissionCard::request()
{
    const std::weak_ptr<bool> alive = m_alive;
    setRequesting(true);
    auto requesting = m_permissions.requestAccessibilityPermission();
    co_await requesting;
    // The card may be gone after the wait, so alive is tested before the card's own state is read.
    // A request ended meanwhile, for example by hiding the card, must not start timers.
    if (alive.expired() || !isRequesting())
        co_return;
    startChecking();
}

void AccessibilityPermissionCard::startChecking()
{
    m_checkingTimer = m_clock.startTimer(checkInterval, TimerRepetition::repeating, [this] { checkTrust(); });
    // With one check a second, about 30 run before the wait is given up.
    m_timeout = m_clock.startTimer(checkingWindow, TimerRepetition::once, [this] { cleanupTimers(); });
}

void AccessibilityPermissionCard::checkTrust()
{
    // Publishes the trust the desktop reports; a grant ends the checks through the subscription.
    m_permissions.checkAccessibilityPermissionOnly();
}

void AccessibilityPermissionCard::cleanupTimers()
{
    m_checkingTimer.reset();
    m_timeout.reset();
    // Showing and hiding the card also lead here with no request pending, so the state is set only
    // when it changes.
    if (isRequesting())
        setRequesting(false);
}

void AccessibilityPermissionCard::showEvent(QShowEvent* event)
{
    PermissionCard::showEvent(event);
    if (!isGranted())
        cleanupTimers();
}

void AccessibilityPermissionCard::hideEvent(QHideEvent* event)
{
    cleanupTimers();
    PermissionCard::hideEvent(event);
}

} // namespace tessivar
