/*
 * Shows three permission rows and a banner and keeps them up to date while the page is on screen.
 * Microphone and accessibility arrive through subscriptions to the permission manager's statuses,
 * so their requests need not hand back a result. The notification grant is instead fetched by a
 * coroutine and set on its row directly. A repeating timer and the activation of the window both
 * start a fresh check.
 */
#include "TessivarUI/Settings/PermissionsTab.h"

#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Settings/PermissionRow.h"
#include "TessivarUI/Settings/SettingsTabPage.h"
#include "TessivarUI/Settings/SettingsTexts.h"

#include <QBoxLayout>
#include <QCoroTask>
#include <QEvent>
#include <QPointer>

namespace tessivar {

PermissionsTab::PermissionsTab(
    PermissionManager& permissionManager, NotificationManager& notifications, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_permissionManager(permissionManager)
    , m_notificationManager(notifications)
    , m_clock(clock)
    , m_microphone(new PermissionRow("Microphone", "mic", {},
          [this] {
              // The manager is a parameter and not a capture: the closure is gone after this
              // statement, while the coroutine may still be waiting. It does not touch the page
              // afterwards, so it needs no pointer to it.
              [](PermissionManager& manager) -> QCoro::Task<void> { co_await manager.requestMicrophonePermission(); }(
                                                 m_permissionManager);
          }))
    , m_accessibility(new PermissionRow("Accessibility", "accessibility", "Required for auto-paste functionality",
          [this] {
              [](PermissionManager& manager) -> QCoro::Task<void> {
                  co_await manager.requestAccessibilityPermission();
              }(m_permissionManager);
          }))
    , m_notifications(new PermissionRow("Notifications", "bell.badge",
          "Get notified when transcription completes or models download", [this] { requestNotifications(); }))
{
    auto* page = new SettingsTabPage("Permissions", "Manage app permissions");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    auto* required = new FormSection("Required permissions");
    required->addRow(m_microphone);
    auto* optional = new FormSection("Optional permissions");
    optional->addRow(m_accessibility);
    optional->addRow(m_notifications);
    auto* status = new FormSection;
    status->addRow(banner());
    for (FormSection* section : { required, optional, status })
        page->form()->addSection(section);

    // Follows banner(), because the handler writes to the banner's symbol and text. The microphone
    // alone decides what the banner says; accessibility changes only its own row.
    m_subscriptions.push_back(m_permissionManager.microphoneStatus.subscribe([this](PermissionStatus microphone) {
        const bool granted = microphone == PermissionStatus::authorized;
        m_microphone->setGranted(granted);
        showBanner(granted);
    }));
    m_subscriptions.push_back(m_permissionManager.accessibilityStatus.subscribe([this](PermissionStatus accessibility) {
        m_accessibility->setGranted(accessibility == PermissionStatus::authorized);
    }));
}

QWidget* PermissionsTab::banner()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(6);
    // Left blank here; showBanner() sets symbol, tone and text together.
    m_bannerSymbol = new SymbolLabel({}, 13, Tone::orange);
    m_bannerText = new TextLabel(textStyleFont(TextStyle::caption), Tone::primary);
    line->addWidget(m_bannerSymbol);
    line->addWidget(m_bannerText, 1);
    return row;
}

void PermissionsTab::showBanner(bool criticalGranted)
{
    const PermissionBanner shown = permissionBanner(criticalGranted);
    m_bannerSymbol->setSymbol(shown.symbol);
    m_bannerSymbol->setTone(shown.warns ? Tone::orange : Tone::green);
    m_bannerText->setProductText(shown.text);
}

void PermissionsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page may have moved to another window since it was last shown. The filter is then taken
    // off the old one, so activations there no longer reach this page.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // No subscription brings this grant, so it is asked for at once and not only after the first
    // interval.
    checkNotifications();
    m_recheck = m_clock.startTimer(recheckInterval, TimerRepetition::repeating, [this] { recheck(); });
}

void PermissionsTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Ties the repeated checks to the time the page is showing; showEvent() starts them again.
    m_recheck.reset();
}

bool PermissionsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Catches a grant changed elsewhere, such as in the system's settings, as soon as the user
    // returns. The filter stays installed while the page is hidden, hence the test for visibility.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && isVisible())
        recheck();
    // The event is passed on, so the window still handles its own activation.
    return QWidget::eventFilter(watched, event);
}

void PermissionsTab::recheck()
{
    [](PermissionManager& manager) -> QCoro::Task<void> { co_await manager.checkPermissions(); }(m_permissionManager);
    checkNotifications();
}

void PermissionsTab::checkNotifications()
{
    [](NotificationManager& notifications, QPointer<PermissionsTab> tab) -> QCoro::Task<void> {
        const bool granted = co_await notifications.checkPermissionStatus();
        // The page may have been destroyed during the wait; the answer is then dropped.
        if (tab)
            tab->m_notifications->setGranted(granted);
    }(m_notificationManager, this);
}

void PermissionsTab::requestNotifications()
{
    [](NotificationManager& notifications, QPointer<PermissionsTab> tab) -> QCoro::Task<void> {
        // The request's own answer updates the row, without waiting for the next check.
        const bool granted = co_await notifications.requestPermissions();
        if (tab)
            tab->m_notifications->setGranted(granted);
    }(m_notificationManager, this);
}

QString PermissionsTab::bannerText() const
{
    return m_bannerText->text();
}

std::string PermissionsTab::bannerSymbol() const
{
    return m_bannerSymbol->symbol();
}

} // namespace tessivar
