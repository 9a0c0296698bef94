// The personas switch of the Personas tab and the line under it: what
// personas do, or why they cannot be used yet and how to change that. The
// switch shows on only while personas are available, and while they are not
// it is disabled and the stored choice stays as it was, to show again when
// they become available.
#pragma once

#include <QWidget>

#include <functional>

#ifndef Q_MOC_RUN
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Personas/PersonasAvailability.h"
#endif

namespace tessivar {

class DisclosureGroup;
class SecondaryButton;
class Switch;
class SymbolText;
class TextLabel;

class EnablePersonasSection : public QWidget {
    Q_OBJECT
public:
    EnablePersonasSection(AppState& appState, std::function<void()> openOnDeviceSettings, QWidget* parent = nullptr);

    void refresh(const PersonasAvailabilityInputs& inputs);

    Switch* enableSwitch() const { return m_switch; }
    TextLabel* description() const { return m_description; }
    SymbolText* connectHint() const { return m_connectHint; }
    DisclosureGroup* moreInformation() const { return m_moreInformation; }
    SecondaryButton* openSettingsButton() const { return m_openSettings; }

private:
    QWidget* buildSwitchRow();
    QWidget* buildMoreInformation();

    AppState& m_appState;
    std::function<void()> m_openOnDeviceSettings;
    bool m_available = false;
    Switch* m_switch = nullptr;
    TextLabel* m_description = nullptr;
    SymbolText* m_connectHint = nullptr;
    DisclosureGroup* m_moreInformation = nullptr;
    SecondaryButton* m_openSettings = nullptr;
};

} // namespace tessivar
