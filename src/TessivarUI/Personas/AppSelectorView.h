// The sheet that picks a running application for a new rule: a search over
// the applications with a window on the desktop, each shown with what its
// current rule selects, and Cancel. It changes no setting: a pick goes to
// the tab, which opens the rule picker for it. The applications are read when
// it is made and each later time it shows; the rules and personas as each row
// is built.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/State/AppState.h"

namespace tessivar {

class ModalSheet;
class RowButton;
class ScrollingList;
class SearchField;
class SecondaryButton;

class AppSelectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 450;
    static constexpr int listHeightAtMost = 400;

    AppSelectorView(const AppState& appState, AppDetectionService& applications,
        std::function<void(DetectedApp)> onSelectApp, std::function<void()> onDismiss, QWidget* parent = nullptr);

    SearchField* searchField() const { return m_search; }
    SecondaryButton* cancelButton() const { return m_cancel; }
    // The rows shown, in order, and the application of each.
    std::vector<RowButton*> applicationRows() const;
    const std::vector<DetectedApp>& shownApplications() const { return m_shown; }

    // Lets the sheet that holds the view cancel with Escape.
    void answer(ModalSheet& sheet);
    // Reads the running applications anew: when it is made, and each later time it shows.
    void loadRunningApplications();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RowButton* applicationRow(const DetectedApp& application);
    void refreshList();

    const AppState& m_appState;
    AppDetectionService& m_applications;
    std::function<void(DetectedApp)> m_onSelectApp;
    std::function<void()> m_onDismiss;
    std::vector<DetectedApp> m_runningApps;
    std::vector<DetectedApp> m_shown;
    SearchField* m_search;
    ScrollingList* m_list;
    SecondaryButton* m_cancel;
    bool m_shownBefore = false;
};

} // namespace tessivar
