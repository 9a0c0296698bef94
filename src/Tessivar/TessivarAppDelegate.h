// The root of the application's object graph. At launch it creates the shared
// state once, puts the status item into the tray with its popover (which
// StatusItemPopover runs), installs the delivery pipeline as the engine's
// completion callback and starts the initialisation. It opens the settings and
// onboarding windows on demand and answers the popover's views through
// MenuBarPopoverController. At the end it lets every finished dictation be
// delivered before the program goes. Main thread only.
#pragma once

#ifndef Q_MOC_RUN
#include "Tessivar/AppInitializationService.h"
#include "Tessivar/PersonaRewriter.h"
#include "Tessivar/TranscriptionDeliveryPipeline.h"
#include "TessivarCore/Dictation/EngineCoordinatorViewModel.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/Shell/MenuBarPopoverController.h"
#include "TessivarCore/Shell/StatusItemPopover.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarPermissions/OnboardingFlow.h"

#include <QCoroTask>
#endif

#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class TessivarAppDelegate final : public MenuBarPopoverController,
                                  public std::enable_shared_from_this<TessivarAppDelegate> {
public:
    static constexpr std::chrono::milliseconds onboardingCloseDelay { 500 };
    static constexpr std::chrono::seconds deliveryLimitAtQuit { 10 };
    // How long a paste waits for the popover to give the keyboard back: for the
    // user to close it, then for the keyboard to reach the window they came from.
    static constexpr std::chrono::minutes pasteWaitForPopover { 2 };
    static constexpr std::chrono::seconds pasteWaitForKeyboard { 2 };
    static constexpr std::chrono::milliseconds keyboardCheckInterval { 50 };

    // What the delegate is built on; the product's own are made by main().
    struct Environment {
        platform::UserDefaults& defaults;
        platform::LoginItem& loginItem;
        std::shared_ptr<platform::MicrophonePermission> microphonePermission;
        platform::AccessibilityTrust& accessibility;
        platform::SettingsLinks& settingsLinks;
        Clock& clock;
        // Makes the rewriter once the application state exists.
        std::function<std::unique_ptr<PersonaRewriter>(AppState&)> makeRewriter;
        // When the shell shows a tray item; without one the popover is a window.
        bool useTray = true;
        // Makes the settings window's Personas page; none leaves its header alone there.
        std::function<QWidget*(AppState&)> makePersonasTab = nullptr;
    };

    explicit TessivarAppDelegate(Environment environment);
    ~TessivarAppDelegate() override;

    void applicationDidFinishLaunching();
    // Ends the recording that runs and keeps its words in the history,
    // delivers what is finished, then quits; within deliveryLimitAtQuit.
    void requestTermination();
    void applicationWillTerminate();
    // A message of a later start of the program: "show", or "open" and a URL.
    void handleInstanceMessage(const std::string& message);
    void handleURLEvent(const std::string& url);

    void togglePopover();
    void showPopover() override;
    void closePopover() override;
    void openSettingsWindow() override;
    void openOnboardingWindow() override;
    void openModelSetup() override;

    AppState& appState() const { return *m_appState; }
    EngineCoordinatorViewModel& engineCoordinator() const { return *m_engineCoordinator; }
    AppInitializationService& initService() const { return *m_initService; }
    bool isPopoverShown() const { return m_popover && m_popover->isShown(); }
    QWidget* onboardingWindow() const { return m_onboardingWindow; }
    QWidget* settingsWindow() const { return m_settingsWindow; }

private:
    void initializeState();
    AppInitializationService::Steps initializationSteps();
    void startEarlyModelLoad();
    QCoro::Task<void> preInitializeAllModels();
    void setupStatusItem();
    void setupRecordingObserver();
    void updateStatusIcon(bool isRecording);
    void setupTranscriptionCallback();
    QCoro::Task<void> launch();
    void openOnboardingAt(OnboardingPage page);
    QCoro::Task<void> completeOnboarding();
    QCoro::Task<void> deliverBeforeQuitting();
    QCoro::Task<bool> awaitPasteTarget();
    QCoro::Task<bool> awaitKeyboard(std::function<bool()> given, std::chrono::milliseconds limit);
    void finishTermination();

    Environment m_environment;
    std::shared_ptr<PermissionManager> m_permissionManager;
    std::shared_ptr<AppState> m_appState;
    std::shared_ptr<EngineCoordinatorViewModel> m_engineCoordinator;
    std::unique_ptr<PersonaRewriter> m_personasEngine;
    std::unique_ptr<AppInitializationService> m_initService;
    std::unique_ptr<TranscriptionDeliveryPipeline> m_pipeline;
    std::unique_ptr<StatusItemPopover> m_popover;
    QPointer<QWidget> m_settingsWindow;
    QPointer<QWidget> m_onboardingWindow;
    std::vector<Subscription> m_cancellables;
    std::optional<QPromise<void>> m_earlyModelLoad; // finished once the early load is done
    Clock::Timer m_terminationLimit;
    bool m_terminating = false;
    bool m_wasActive = false;
    bool m_userLeftApplication = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
