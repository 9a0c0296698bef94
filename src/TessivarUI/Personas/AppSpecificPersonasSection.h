// The app-specific personas section of the Personas tab: the switch for
// smart app detection and, while it is on, the "Add app rule" button and the
// rules by application name, each with its persona and its edit and delete
// buttons. It keeps no state of its own: it redraws from the application
// state on every change, and hands the sheets and the delete alert to the
// tab through its actions.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "TessivarCore/Services/DetectedApp.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/DeferredCall.h"

namespace tessivar {

class AppRuleRow;
class ScrollingList;
class SecondaryButton;
class Switch;
class TextLabel;

class AppSpecificPersonasSection : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> addRule; // presents the application selector
        std::function<void(DetectedApp)> editRule; // presents the rule picker for the application
        std::function<void(AppRule)> confirmDeletion; // the tab's delete alert, while it is asked for
    };

    static constexpr int listHeightAtMost = 300;

    AppSpecificPersonasSection(AppState& appState, Actions actions, QWidget* parent = nullptr);

    Switch* smartDetectionSwitch() const { return m_switch; }
    SecondaryButton* addRuleButton() const { return m_addRule; }
    // The rules' rows in the order shown; none while detection is off.
    std::vector<AppRuleRow*> ruleRows() const;
    ScrollingList* ruleList() const { return m_list; }
    // The warning that the stored rules could not be read; hidden otherwise.
    TextLabel* unreadableRulesMessage() const { return m_unreadable; }

private:
    QWidget* buildHeader();
    QWidget* buildDetectionPart();
    void refresh();
    void refreshRows();
    void removeRule(const AppRule& rule);

    AppState& m_appState;
    Actions m_actions;
    DeferredCall m_redraw;
    Switch* m_switch = nullptr;
    QWidget* m_detectionPart = nullptr;
    SecondaryButton* m_addRule = nullptr;
    TextLabel* m_unreadable = nullptr;
    QWidget* m_listDivider = nullptr;
    ScrollingList* m_list = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
