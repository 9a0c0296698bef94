// The settings window's sidebar: one row per tab, its symbol and title, the
// chosen one on the brand blue. Arrow keys and clicks choose; the window
// shows the tab chosen.
#pragma once

#include <QListWidget>

#include "TessivarUI/Settings/SettingsTab.h"

namespace tessivar {

class SettingsSidebar : public QListWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 180;
    static constexpr int idealWidth = 200;

    explicit SettingsSidebar(QWidget* parent = nullptr);

    void select(SettingsTab tab);
    SettingsTab selected() const;
    QRect rowRect(SettingsTab tab) const;

    QSize sizeHint() const override;

signals:
    void tabChosen(SettingsTab tab);
};

} // namespace tessivar
