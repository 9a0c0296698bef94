// The app-specific personas section with what it starts: the application
// selector, whose pick opens the rule picker for that application in the same
// step, the rule picker, and the "Delete app rule?" alert with its "Don't ask
// me again" box. The sheets and the alert close when the application says it
// will terminate, and with the panel. This is what the Personas tab holds in the section's place.
#pragma once

#include <QPointer>
#include <QWidget>

#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {

class AppRulePickerView;
class AppSelectorView;
class AppSpecificPersonasSection;
class ConfirmAlert;
class ModalSheet;

class AppRulesPanel : public QWidget {
    Q_OBJECT
public:
    AppRulesPanel(AppState& appState, AppDetectionService& applications, QWidget* parent = nullptr);
    // The sheets and the alert belong to the window: they close with the panel, which they would call back into.
    ~AppRulesPanel() override;

    AppSpecificPersonasSection* section() const { return m_section; }
    AppSelectorView* selector() const { return m_selector; }
    AppRulePickerView* picker() const { return m_picker; }
    ConfirmAlert* deleteAlert() const { return m_deleteAlert; }

    void presentSelector();
    void presentPicker(DetectedApp app);
    void confirmDeletion(AppRule rule);

private:
    void closeAll();

    AppState& m_appState;
    AppDetectionService& m_applications;
    AppSpecificPersonasSection* m_section;
    QPointer<ModalSheet> m_selectorSheet;
    QPointer<AppSelectorView> m_selector;
    QPointer<ModalSheet> m_pickerSheet;
    QPointer<AppRulePickerView> m_picker;
    QPointer<ConfirmAlert> m_deleteAlert;
    // The alert's box keeps its state from one alert to the next while the panel lives.
    bool m_dontAskAgain = false;
};

} // namespace tessivar
