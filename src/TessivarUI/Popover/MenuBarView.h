// The popover's root widget: the dictation status, the record button, the
// recent transcripts and the way to the settings. 340 x 400.
#pragma once

#include <QWidget>

#include <vector>

#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tessivar {

class MenuBarView : public QWidget {
public:
    MenuBarView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator, PermissionManager& permissionManager,
        QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<void> toggleRecording();

    AppState& m_appState;
    EngineCoordinatorViewModel& m_engine;
    PermissionManager& m_permissions;
    QLabel* m_status;
    QPushButton* m_record;
    QListWidget* m_recent;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
