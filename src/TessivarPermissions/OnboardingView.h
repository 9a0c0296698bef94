// The first-run window's root view, 600 x 500: a progress bar over six pages
// (welcome, microphone, accessibility, notifications, speech model,
// completion) and Previous and Next under them. It starts the speech-model
// download in the background when it is first shown, so that the download
// runs while the user deals with the permission pages; a failed download
// keeps its error for the download page, whose "Retry" starts a new one and
// whose "Use a model folder…" takes the model from a folder the user chooses.
// Finishing runs the shell's completion action and closes the window.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/KeyCombination.h"
#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Services/Clock.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarPermissions/OnboardingFlow.h"

#include <QCoroTask>
#endif

class QStackedWidget;

namespace tessivar {

class AccessibilityPermissionCard;
class CompletionCard;
class MicrophonePermissionCard;
class ModelDownloadCard;
class NotificationPermissionCard;
class PrimaryButton;
class ProgressBar;
class SecondaryButton;

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size { 600, 500 };

    // What the view uses of the application besides the three objects.
    struct Services {
        NotificationManager& notifications;
        Clock& clock;
        // The keys the dictation shortcut holds or will take, for the texts that name them.
        std::function<std::optional<platform::KeyCombination>()> boundShortcut;
        // Asks for a folder that holds the speech model; none when the user cancels.
        std::function<std::optional<std::filesystem::path>()> chooseModelFolder = {};
        // Where "Copy details" puts a failure's detail; none: the desktop's clipboard.
        platform::Pasteboard* pasteboard = nullptr;
    };

    OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
        AppState& appState, std::function<void()> onComplete, QWidget* parent = nullptr);
    OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
        AppState& appState, std::function<void()> onComplete, Services services, QWidget* parent = nullptr);
    ~OnboardingView() override;

    const OnboardingFlow& flow() const { return m_flow; }
    // Whether closing the window now loses nothing the application needs.
    bool canDismiss() const;

    // The parts a test or the screenshot tool looks at.
    QWidget* currentPage() const;
    SecondaryButton* previousButton() const { return m_previous; }
    PrimaryButton* nextButton() const { return m_next; }
    MicrophonePermissionCard* microphoneCard() const { return m_microphoneCard; }
    AccessibilityPermissionCard* accessibilityCard() const { return m_accessibilityCard; }
    NotificationPermissionCard* notificationCard() const { return m_notificationCard; }
    ModelDownloadCard* downloadCard() const { return m_downloadCard; }
    CompletionCard* completionCard() const { return m_completionCard; }
    ProgressBar* progressBar() const { return m_progress; }

    // The download that the first showing starts; also "Retry".
    QCoro::Task<void> startBackgroundModelDownload();
    // The models from a folder, as "Use a model folder…" does once one is chosen.
    QCoro::Task<void> installModelsFrom(std::filesystem::path folder);
    // Shows the speech-model page. Before the window is first shown, a failure
    // that the engine holds is shown there as it is, and no download starts
    // until "Retry".
    void showModelPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPages();
    QWidget* buildFooter();
    void refresh();
    void showPage(int step);
    void sendModelReadyNotification();
    void chooseModelFolder();
    void copyDetail(const std::string& detail);
    // Ends a download or a copy with the engine's outcome.
    void setUpFinished();
    void finish();

    PermissionManager& m_permissions;
    EngineCoordinatorViewModel& m_engine;
    AppState& m_appState;
    std::function<void()> m_onComplete;
    Services m_services;
    OnboardingFlow m_flow;
    bool m_downloadStarted = false;
    bool m_copiesFolder = false;
    std::optional<ModelSetupFailure> m_failure; // the words of the flow's download error

    ProgressBar* m_progress = nullptr;
    QStackedWidget* m_pages = nullptr;
    MicrophonePermissionCard* m_microphoneCard = nullptr;
    AccessibilityPermissionCard* m_accessibilityCard = nullptr;
    NotificationPermissionCard* m_notificationCard = nullptr;
    ModelDownloadCard* m_downloadCard = nullptr;
    CompletionCard* m_completionCard = nullptr;
    SecondaryButton* m_previous = nullptr;
    PrimaryButton* m_next = nullptr;
    std::vector<Subscription> m_subscriptions;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
