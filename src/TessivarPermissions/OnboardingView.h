// The first-run window's root widget: the pages that welcome the user, fetch
// the speech models in the background and finish. 600 x 500.
#pragma once

#include <QWidget>

#include <functional>

#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessivar {

class OnboardingView : public QWidget {
public:
    OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
        AppState& appState, std::function<void()> onComplete, QWidget* parent = nullptr);

private:
    QCoro::Task<void> download();
    void showPage(int page);

    PermissionManager& m_permissions;
    EngineCoordinatorViewModel& m_engine;
    AppState& m_appState;
    std::function<void()> m_onComplete;
    QStackedWidget* m_pages;
    QLabel* m_downloadState;
    QPushButton* m_retry;
    QPushButton* m_next;
    bool m_downloading = false;
    bool m_downloaded = false;
};

} // namespace tessivar
