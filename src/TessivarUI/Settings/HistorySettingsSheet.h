// The History tab's settings sheet, 400 x 300: how long the history is kept,
// with a sentence on what that means, and "Clear All History", which closes
// the sheet and leaves the question to the tab. The retention is written to
// the application state at once; nothing is deleted here.
#pragma once

#include "TessivarUI/Components/ModalSheet.h"

#ifndef Q_MOC_RUN
#include "TessivarCore/State/AppState.h"
#endif

#include <vector>

namespace tessivar {

class MenuPicker;
class SecondaryButton;
class WrappedText;

class HistorySettingsSheet : public ModalSheet {
    Q_OBJECT
public:
    static constexpr QSize size { 400, 300 };

    HistorySettingsSheet(AppState& appState, QWidget* window);

    MenuPicker* retentionPicker() const { return m_retention; }
    QString retentionCaption() const;
    SecondaryButton* doneButton() const { return m_done; }
    SecondaryButton* clearAllButton() const { return m_clearAll; }

signals:
    void clearAllRequested();

private:
    QWidget* titleBar();
    QWidget* form();

    MenuPicker* m_retention = nullptr;
    WrappedText* m_caption = nullptr;
    SecondaryButton* m_done = nullptr;
    SecondaryButton* m_clearAll = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tessivar
