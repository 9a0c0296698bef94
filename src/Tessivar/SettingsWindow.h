// The content of the settings window for now: the few settings the popover
// leads to (sound feedback, auto-paste, launch at login) and the version with
// its update check. 700 x 550.
#pragma once

#include <QWidget>

#include <vector>

#include "Tessivar/UpdateManager.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {

class SettingsWindow : public QWidget {
public:
    static constexpr QSize contentSize { 700, 550 };

    SettingsWindow(AppState& appState, UpdateManager& updates, QWidget* parent = nullptr);

private:
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
