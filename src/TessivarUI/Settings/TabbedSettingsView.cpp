/*
 * Puts the sidebar and one page side by side in a splitter and swaps the page when the tab
 * changes. The sidebar drives the swap: selectTab only moves its current row, and the tabChosen
 * signal that follows leads to showPage, which deletes the old page and has makePage build the
 * next. The settings model belongs to the view and outlives each page.
 */
#include "TessivarUI/Settings/TabbedSettingsView.h"

#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Settings/HistoryTab.h"
#include "TessivarUI/Settings/PermissionsTab.h"
#include "TessivarUI/Settings/SettingsSidebar.h"
#include "TessivarUI/Settings/SettingsTabPage.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace tessivar {

TabbedSettingsView::TabbedSettingsView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator,
    PermissionManager& permissionManager, Services services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_engineCoordinator(engineCoordinator)
    , m_permissionManager(permissionManager)
    , m_services(std::move(services))
    , m_settingsViewModel(std::make_unique<SettingsViewModel>(engineCoordinator, appState))
    , m_sidebar(new SettingsSidebar)
{
    setMinimumSize(minimumContentSize);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    // The sidebar stands on a tinted ground of its own, its rows a little below the top.
    auto* sidebarGround = new Card({ Tone::gray, 0.1, 0, false });
    auto* sidebarColumn = new QVBoxLayout(sidebarGround);
    sidebarColumn->setContentsMargins(0, 10, 0, 0);
    sidebarColumn->addWidget(m_sidebar);
    sidebarGround->setMinimumWidth(SettingsSidebar::minimumWidth);
    split->addWidget(sidebarGround);
    auto* detail = new QWidget;
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    split->addWidget(detail);
    split->setStretchFactor(1, 1);
    // At the minimum width of 820 this asks for 200 for the sidebar and 620 for the page; the
    // stretch factor above gives extra width to the page.
    split->setSizes({ SettingsSidebar::idealWidth, minimumContentSize.width() - SettingsSidebar::idealWidth });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(split);
    // The signal is connected only below, so this selection reaches no one and the first page is
    // shown by a direct call.
    m_sidebar->select(SettingsTab::general);
    showPage(SettingsTab::general);
    connect(m_sidebar, &SettingsSidebar::tabChosen, this, [this](SettingsTab tab) { showPage(tab); });
}

// Members are destroyed before QWidget deletes its children, so a page left to its parent would
// outlive m_settingsViewModel, which the General page holds by reference.
TabbedSettingsView::~TabbedSettingsView()
{
    // The pages observe the settings model; they go first.
    delete m_page;
}

void TabbedSettingsView::selectTab(SettingsTab tab)
{
    // Choosing the tab that is already current changes no row, so no signal is sent and the page
    // stays with its state.
    m_sidebar->select(tab);
}

void TabbedSettingsView::showPage(SettingsTab tab)
{
    // m_selected starts as General, so the test of m_page is what lets the constructor's first
    // call build a page.
    if (m_page && tab == m_selected)
        return;
    m_selected = tab;
    // Deleting the widget also takes it out of m_detail, so the layout holds one page at a time.
    delete m_page;
    m_page = makePage(tab);
    m_detail->addWidget(m_page);
}

QWidget* TabbedSettingsView::makePage(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return new GeneralSettingsTab(m_appState, *m_settingsViewModel, m_engineCoordinator, m_permissionManager,
            { m_services.updates, m_services.settingsLinks });
    case SettingsTab::personas:
        // An empty std::function tests false and gives the placeholder. A page from the factory is
        // deleted by this view like the others, so the factory must return a new widget on each
        // call.
        return m_services.makePersonasTab ? m_services.makePersonasTab(m_appState) : personasPlaceholder();
    case SettingsTab::history:
        return new HistoryTab(m_appState, { m_services.history, m_services.pasteboard, m_services.now });
    case SettingsTab::permissions:
        return new PermissionsTab(m_permissionManager, m_services.notifications, m_services.clock);
    }
    return nullptr;
}

QWidget* TabbedSettingsView::personasPlaceholder()
{
    return new SettingsTabPage("Personas", "Automatically adjust your tone for different apps");
}

} // namespace tessivar
