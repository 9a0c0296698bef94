// The settings window's content, 820 x 580 at least: the sidebar of the four
// tabs and, beside it, the chosen tab's page. Only that page exists: choosing
// another discards it with everything it held (a search text, loaded records),
// and choosing it again builds it afresh. Each new view starts on General.
// The Personas page is made by a factory the application passes; without one
// a page with only its header stands there. Main thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/SettingsLinks.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/SettingsViewModel.h"
#include "TessivarUI/Settings/GeneralSettingsTab.h"
#include "TessivarUI/Settings/SettingsTab.h"
#endif

class QVBoxLayout;

namespace tessivar {

class SettingsSidebar;

class TabbedSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 820, 580 };

    struct Services {
        TranscriptionHistoryStore& history;
        NotificationManager& notifications;
        platform::Pasteboard& pasteboard;
        platform::SettingsLinks& settingsLinks;
        Clock& clock;
        UpdateControls updates;
        std::function<TimePoint()> now;
        // Makes the Personas page each time that tab is chosen.
        std::function<QWidget*(AppState&)> makePersonasTab;
    };

    TabbedSettingsView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator,
        PermissionManager& permissionManager, Services services, QWidget* parent = nullptr);
    ~TabbedSettingsView() override;

    SettingsTab selectedTab() const { return m_selected; }
    void selectTab(SettingsTab tab);
    // The page of the chosen tab: GeneralSettingsTab, the Personas page,
    // HistoryTab or PermissionsTab.
    QWidget* currentPage() const { return m_page; }
    SettingsSidebar* sidebar() const { return m_sidebar; }
    SettingsViewModel& settingsViewModel() const { return *m_settingsViewModel; }

private:
    QWidget* makePage(SettingsTab tab);
    QWidget* personasPlaceholder();
    void showPage(SettingsTab tab);

    AppState& m_appState;
    EngineCoordinatorViewModel& m_engineCoordinator;
    PermissionManager& m_permissionManager;
    Services m_services;
    std::unique_ptr<SettingsViewModel> m_settingsViewModel;
    SettingsSidebar* m_sidebar;
    QVBoxLayout* m_detail = nullptr;
    QWidget* m_page = nullptr;
    SettingsTab m_selected = SettingsTab::general;
};

} // namespace tessivar
