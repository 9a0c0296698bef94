// The popover's root view, 340 x 400: the dictation status with the input
// level, the permission and model cues, the ten newest recent transcripts,
// and the record, Settings and Quit controls. It observes the application
// state, the engine and the permissions, and reaches the shell only through
// MenuBarHelper. Each showing re-checks the permissions, asks for onboarding
// while the microphone is missing, and switches auto-paste on once.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/KeyCombination.h"
#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/Uuid.h"
#endif

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tessivar {

class AudioLevelIndicator;
class Card;
class ModernRecordingButton;
class SecondaryButton;
class Spinner;
class SymbolLabel;
class TextLabel;
class TranscriptRow;

class MenuBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size { 340, 400 };
    static constexpr std::size_t listedTranscripts = 10;

    // What the view uses of the desktop besides the three objects; its owner
    // gives them, so the view reaches no desktop service by itself.
    struct Services {
        platform::Pasteboard& pasteboard;
        Clock& clock;
        std::function<std::chrono::system_clock::time_point()> now;
        std::function<void()> terminate; // ends the application
        // The keys the dictation shortcut holds or will take, for the texts that name them.
        std::function<std::optional<platform::KeyCombination>()> boundShortcut;
    };

    MenuBarView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator, PermissionManager& permissionManager,
        Services services, QWidget* parent = nullptr);
    ~MenuBarView() override;

    // The parts a test or the screenshot tool looks at.
    QString statusText() const;
    ModernRecordingButton* recordButton() const { return m_recordButton; }
    std::vector<TranscriptRow*> transcriptRows() const;
    SecondaryButton* fixButton() const { return m_fixButton; }
    // The model row's, shown when the models failed.
    SecondaryButton* modelRetryButton() const { return m_modelRetryButton; }
    SecondaryButton* modelFixButton() const { return m_modelFixButton; }
    QString modelRowText() const;
    SecondaryButton* clearButton() const { return m_clearButton; }
    SecondaryButton* settingsButton() const { return m_settingsButton; }
    SecondaryButton* quitButton() const { return m_quitButton; }
    bool showsPermissionRow() const;
    bool showsLoadingRow() const;
    bool showsLevelMeter() const;
    bool showsEmptyState() const;
    bool isPulsing() const;

    // The appearance routine that each showing runs.
    QCoro::Task<void> initializeAppState();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStatusRow();
    QWidget* buildPermissionRow();
    QWidget* buildLoadingRow();
    QWidget* buildRecentSection();
    QWidget* buildTranscriptList();
    QWidget* buildActions();
    void observe();
    void scheduleRefresh();
    void refresh();
    void refreshHeader();
    void refreshTranscripts();
    void recordingChanged(bool recording);
    void startPulseAnimation();
    void stopPulseAnimation();
    void rowHoverChanged(const Uuid& id, bool entered);
    void setHoveredTranscript(const std::optional<Uuid>& id);
    void followPointerLater();
    bool isPointerOverList() const;
    std::optional<Uuid> transcriptUnderPointer() const;
    void copy(const std::string& text);
    QCoro::Task<void> record();
    void quit();

    AppState& m_appState;
    EngineCoordinatorViewModel& m_engine;
    PermissionManager& m_permissions;
    Services m_services;

    std::optional<Uuid> m_hoveredTranscript;
    bool m_movingHighlight = false;
    bool m_followPending = false;
    QVariantAnimation m_pulse;
    bool m_refreshPending = false;
    Clock::Timer m_quitTimer;

    SymbolLabel* m_statusIcon = nullptr;
    TextLabel* m_statusLine = nullptr;
    AudioLevelIndicator* m_levelMeter = nullptr;
    Card* m_permissionRow = nullptr;
    SecondaryButton* m_fixButton = nullptr;
    Card* m_loadingRow = nullptr;
    Spinner* m_loadingSpinner = nullptr;
    SymbolLabel* m_loadingWarning = nullptr;
    TextLabel* m_loadingText = nullptr;
    SecondaryButton* m_modelRetryButton = nullptr;
    SecondaryButton* m_modelFixButton = nullptr;
    SecondaryButton* m_clearButton = nullptr;
    TextLabel* m_emptyState = nullptr;
    QStackedWidget* m_recentContent = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::map<Uuid, TranscriptRow*> m_rows;
    ModernRecordingButton* m_recordButton = nullptr;
    SecondaryButton* m_settingsButton = nullptr;
    SecondaryButton* m_quitButton = nullptr;

    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
