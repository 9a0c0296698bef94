// The History page of the settings window: every saved dictation, newest
// first, filtered live by a search text, one card each (only those in view
// exist), a settings sheet with the retention and "Clear All History" behind
// a confirmation. Each showing loads the store afresh. A folder that cannot
// be read is said so, and nothing is deleted. Deletions run to their end
// when the page goes away meanwhile; nothing resumes into a page that is gone.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Settings/HistoryBrowser.h"

#include <QCoroTask>
#endif

class QStackedWidget;

namespace tessivar {

class ConfirmAlert;
class HistoryRecordCard;
class HistoryRecordList;
class HistorySettingsSheet;
class SearchField;
class SecondaryButton;
class TextLabel;
class WrappedText;

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    struct Services {
        TranscriptionHistoryStore& store;
        platform::Pasteboard& pasteboard;
        std::function<TimePoint()> now;
    };

    HistoryTab(AppState& appState, Services services, QWidget* parent = nullptr);
    ~HistoryTab() override;

    // Runs at each showing; a test may call it too.
    QCoro::Task<void> loadRecords();

    const HistoryBrowser& browser() const { return m_browser; }
    HistoryBrowser::Content shownContent() const;
    // The count in the header; empty while it is hidden.
    QString countText() const;
    QString problemText() const;
    SearchField* searchField() const { return m_search; }
    SecondaryButton* settingsButton() const { return m_settingsButton; }
    HistoryRecordList* recordList() const { return m_list; }
    std::vector<HistoryRecordCard*> cards() const;
    HistorySettingsSheet* settingsSheet() const;
    ConfirmAlert* clearConfirmation() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* searchRow();
    QWidget* contentStack();
    QWidget* stateView(std::string_view symbol, std::string_view headline, std::string_view explanation,
        TextLabel** explanationLabel = nullptr);
    void showContent();
    void showList();
    void openSettings();
    void askToClearAll();
    void deleteRecord(const Uuid& id);
    void clearAll();

    AppState& m_appState;
    Services m_services;
    HistoryBrowser m_browser;
    TextLabel* m_count = nullptr;
    SearchField* m_search = nullptr;
    SecondaryButton* m_settingsButton = nullptr;
    QStackedWidget* m_content = nullptr;
    TextLabel* m_problem = nullptr;
    HistoryRecordList* m_list = nullptr;
    std::vector<QWidget*> m_contentPages; // by HistoryBrowser::Content
    QPointer<HistorySettingsSheet> m_settingsSheet;
    QPointer<ConfirmAlert> m_clearConfirmation;
};

} // namespace tessivar
