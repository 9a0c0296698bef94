/*
 * Starts the application, joins its shared services by callbacks and brings it to an end. Launch
 * builds the state first, since the popover, the observers and the pipeline refer to it, and
 * starts the asynchronous initialisation last. A finished transcription goes from the engine's
 * callback into the pipeline, which asks back here whether a paste may go out. Several coroutines
 * watch m_alive through a weak pointer and stop after a wait if it has expired, while many
 * callbacks lock a weak pointer to the delegate. Quitting is marked by m_terminating and ends in
 * finishTermination, reached through the pipeline falling idle or a time limit.
 */
#include "Tessivar/TessivarAppDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoroFuture>

#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/Wording.h"
#include "Tessivar/SettingsProblemNotice.h"
#include "Tessivar/UpdateManager.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"
#include "TessivarCore/Dictation/TextPaster.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarCore/Shell/MenuBarHelper.h"
#include "TessivarCore/State/AppDirectories.h"
#include "TessivarCore/State/DefaultsKeys.h"
#include "TessivarPermissions/OnboardingView.h"
#include "TessivarUI/Drawing/FontLoader.h"
#include "TessivarUI/Drawing/MenuBarIcon.h"
#include "TessivarUI/Popover/MenuBarView.h"
#include "TessivarUI/Settings/TabbedSettingsView.h"

namespace tessivar {
namespace {

constexpr QSize onboardingSize { 600, 500 };

const platform::Logger logger = coreLogger("TessivarAppDelegate", "[TessivarAppDelegate] ");

AppInitializationService::FolderFailureChoice askAfterFolderFailure(const std::string& description)
{
    QMessageBox alert(QMessageBox::Warning, "Tessivar", "Directory Creation Failed");
    alert.setInformativeText(QString::fromStdString(
        platform::reworded("Tessivar couldn't create required directories in ~/Library/Application Support/. "
                           "Transcripts may not be saved. Error: "
            + description)));
    QPushButton* continueButton = alert.addButton("Continue Anyway", QMessageBox::AcceptRole);
    alert.addButton("Quit", QMessageBox::RejectRole);
    alert.exec();
    // Only the continue button allows the launch to go on. Closing the dialog by Escape or by its
    // frame counts as the reject button, and so as quitting.
    return alert.clickedButton() == continueButton ? AppInitializationService::FolderFailureChoice::continueAnyway
                                                   : AppInitializationService::FolderFailureChoice::quit;
}

void frontFirstWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && !(window->windowFlags() & Qt::Popup)) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

// A window of our own around a root widget; it is deleted when closed.
QWidget* makeWindow(QWidget* content, const QString& title, QSize size)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The delegate keeps its windows in QPointers, which turn null when closing deletes the
    // window, so no close handler has to clear them.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the parent of the content, so the content is deleted together
    // with the window.
    layout->addWidget(content);
    window->resize(size);
    return window;
}

void centreAndFront(QWidget* window)
{
    // Subtracting the window's own centre turns the screen's centre into a top left corner. With
    // an available area of 1920 x 1040 at the origin and a window of 600 x 500, the centres are
    // (959, 519) and (299, 249), so the window moves to (660, 270). Without a primary screen the
    // position is left to the window system.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

// Created by the first settings window and then shared by later ones, so the reference handed to a
// view stays valid however often the window is closed and rebuilt.
platform::Pasteboard& settingsPasteboard()
{
    static platform::QtPasteboard pasteboard;
    return pasteboard;
}

// False means that the caller has to build a new window: there is none, or the one there is
// hidden.
bool front(QWidget* window)
{
    if (!window || !window->isVisible())
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace

TessivarAppDelegate::TessivarAppDelegate(Environment environment)
    : m_environment(std::move(environment))
{
}

TessivarAppDelegate::~TessivarAppDelegate()
{
    *m_alive = false;
    // The windows have no parent that would delete them, and their views were handed references to
    // the state below. They must go here, before the members are destroyed; for a window already
    // closed the pointer is null and the delete does nothing.
    delete m_settingsWindow.data();
    delete m_onboardingWindow.data();
}

// Must run when a shared_ptr already owns the delegate: the callbacks set up from here use
// weak_from_this(), which would be empty in the constructor and leave each of them without effect.
void TessivarAppDelegate::applicationDidFinishLaunching()
{
    logger.info("applicationDidFinishLaunching - initializing app");
    initializeState();
    startEarlyModelLoad();
    FontLoader::registerFonts();
    setupStatusItem();
    setupRecordingObserver();
    MenuBarHelper::setDelegate(this);
    logger.info("Registered for URL events");
    m_initService->setOnboardingCallback([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            logger.info("Opening onboarding window at " + QDateTime::currentDateTime().toString().toStdString());
            self->openOnboardingWindow();
        }
    });
    setupTranscriptionCallback();
    logger.info("Starting app initialization");
    // A QCoro task starts running when it is called and goes on after its handle is dropped, so
    // this returns at the first real wait in launch(). It comes last because the initialisation
    // may need the onboarding callback and the state set up above.
    launch();
}

void TessivarAppDelegate::initializeState()
{
    logger.info("Initializing state objects...");
    m_permissionManager = std::make_shared<PermissionManager>(m_environment.microphonePermission,
        m_environment.accessibility, m_environment.settingsLinks, m_environment.clock);
    m_appState = std::make_shared<AppState>(m_environment.defaults, m_environment.loginItem);
    noticeSettingsProblems(m_environment.defaults, NotificationManager::shared());
    m_engineCoordinator = std::make_shared<EngineCoordinatorViewModel>(
        EngineCoordinatorViewModel::Services {
            m_appState, SoundManager::shared(), NotificationManager::shared(), m_environment.clock },
        EngineCoordinatorViewModel::RecognizerParts::real());
    m_personasEngine = m_environment.makeRewriter(*m_appState);
    // Follows the desktop's activations from now on, so that each dictation
    // knows the application it was spoken into.
    AppDetectionService::shared();
    // The cast gives null for an application object without a GUI; activations are then not
    // followed and m_userLeftApplication stays false.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
            [weak = weak_from_this()](Qt::ApplicationState state) {
                auto self = weak.lock();
                if (!self)
                    return;
                // Being inactive counts as leaving only after the application has been active
                // once. Inactive, active, inactive sets the flag at the third change, not at the
                // first, and nothing clears it again.
                if (state == Qt::ApplicationActive)
                    self->m_wasActive = true;
                else if (self->m_wasActive)
                    self->m_userLeftApplication = true;
            });
    }
    // Built last, since it takes references to the permission manager and the application state,
    // and initializationSteps() copies the engine pointer, which must be set by then.
    m_initService = std::make_unique<AppInitializationService>(
        *m_permissionManager, *m_appState, m_environment.defaults, m_environment.clock, initializationSteps());
    logger.info("✅ State objects initialized");
}

AppInitializationService::Steps TessivarAppDelegate::initializationSteps()
{
    auto engine = m_engineCoordinator;
    auto permissions = m_permissionManager;
    return {
        .isModelDownloaded = [engine] { return engine->isModelDownloaded(); },
        .preInitializeAllModels = [this] { return preInitializeAllModels(); },
        .isShortcutRegistered = [] { return GlobalShortcutsManager::shared().isInitialized(); },
        .registerShortcut = [engine, permissions] { GlobalShortcutsManager::shared().initialize(engine, permissions); },
        .checkNotificationPermission = [] { return NotificationManager::shared().checkPermissionStatus(); },
        .createAppDirectories = [] { createAppDirectories(); },
        .askAfterFolderFailure = askAfterFolderFailure,
        .quit = [] { QCoreApplication::quit(); },
        .startUpdater = [] { UpdateManager::shared().initialize(); },
        .frontFirstWindow =
            [weak = weak_from_this()] {
                // Once the user has been here and gone to another program, the
                // window is not pulled back in front of it.
                auto self = weak.lock();
                if (self && !self->m_userLeftApplication)
                    frontFirstWindow();
            },
    };
}

void TessivarAppDelegate::startEarlyModelLoad()
{
    // A returning user's models are read while the rest of the launch runs; the
    // launch's own pre-load then waits for this one instead of loading again.
    if (!hasCompletedOnboarding(m_environment.defaults) || !m_engineCoordinator->isModelDownloaded())
        return;
    logger.info("Loading the speech models while the application starts");
    // The promise is started before the load begins, so that even a load that ends without waiting
    // finds a promise it can finish.
    m_earlyModelLoad.emplace();
    m_earlyModelLoad->start();
    // What the coroutine needs comes in as parameters, which are copied into its frame. Captures
    // would belong to the temporary lambda, which is gone after this statement while the load
    // still runs. The shared pointer keeps the engine alive for the whole load.
    [](std::shared_ptr<EngineCoordinatorViewModel> engine, std::weak_ptr<bool> alive,
        QPromise<void>* promise) -> QCoro::Task<void> {
        auto loading = engine->preInitializeAllModels();
        co_await loading;
        // The promise is a member of the delegate, so its address may be used only while m_alive
        // still exists.
        if (!alive.expired())
            promise->finish();
    }(m_engineCoordinator, m_alive, &*m_earlyModelLoad);
}

QCoro::Task<void> TessivarAppDelegate::preInitializeAllModels()
{
    // Without an early load, as on a first run, the engine is asked directly. With one, its future
    // is awaited, which goes on at once if that load has already ended.
    if (!m_earlyModelLoad) {
        auto loading = m_engineCoordinator->preInitializeAllModels();
        co_await loading;
        co_return;
    }
    auto earlyLoad = m_earlyModelLoad->future();
    co_await earlyLoad;
    // Later pre-loads, from the settings say, go to the engine again.
    m_earlyModelLoad.reset();
}

void TessivarAppDelegate::setupStatusItem()
{
    logger.info("Setting up status item...");
    auto* view = new MenuBarView(*m_appState, *m_engineCoordinator, *m_permissionManager,
        { platform::desktopPasteboard(), m_environment.clock, [] { return std::chrono::system_clock::now(); },
            [] { QCoreApplication::quit(); }, [] { return GlobalShortcutsManager::shared().dictationCombination(); } });
    m_popover = std::make_unique<StatusItemPopover>(view,
        StatusItemPopover::Options {
            .useTray = m_environment.useTray,
            .clock = m_environment.clock,
            .icon = [](bool isRecording) { return MenuBarIcon::loadIcon(isRecording); },
            .title = "Tessivar",
        });
    // The combination is handed over as a function and not as a value, so a shortcut that is
    // changed later is read afresh whenever the popover asks.
    m_popover->popover().forwardShortcut([] { return GlobalShortcutsManager::shared().boundCombination(); },
        [] { GlobalShortcutsManager::shared().pressedInApplication(); });
    logger.info("✅ Status item and popover configured with MenuBarView");
}

void TessivarAppDelegate::setupRecordingObserver()
{
    // The views show the engine's errors; the log keeps them too.
    m_cancellables.push_back(m_engineCoordinator->engineError.observe([](const std::optional<std::string>& error) {
        // An empty value means that the error was cleared, which is not logged.
        if (error)
            logger.info("Engine error: " + *error);
    }));
    m_cancellables.push_back(m_engineCoordinator->isRecording.subscribe([weak = weak_from_this()](bool recording) {
        if (auto self = weak.lock())
            self->updateStatusIcon(recording);
    }));
}

void TessivarAppDelegate::updateStatusIcon(bool isRecording)
{
    if (m_popover)
        m_popover->showRecording(isRecording);
}

void TessivarAppDelegate::setupTranscriptionCallback()
{
    // The pipeline keeps working with the state, the permissions and the rewriter it is given
    // here. It is declared after them in the class and is therefore destroyed before them. It must
    // also exist before the completion callback below is installed, which uses it without a null
    // check.
    m_pipeline = std::make_unique<TranscriptionDeliveryPipeline>(TranscriptionDeliveryPipeline::Services {
        .appState = *m_appState,
        .permissions = *m_permissionManager,
        .rewriter = *m_personasEngine,
        .history = TranscriptionHistoryStore::shared(),
        .sounds = SoundManager::shared(),
        .notifications = NotificationManager::shared(),
        .clock = m_environment.clock,
        .frontApplication = [] { return AppDetectionService::shared().currentApp.get(); },
        .paste = [](std::string text) { return TextPaster::shared().pasteText(std::move(text)); },
        .awaitPasteTarget = [weak = weak_from_this()]() -> QCoro::Task<bool> {
            // The strong pointer stays in this coroutine's frame, so the delegate lives until the
            // wait has its answer. A delegate that is already gone answers false, which means no
            // paste target.
            auto self = weak.lock();
            if (!self)
                co_return false;
            co_return co_await self->awaitPasteTarget();
        },
    });
    m_engineCoordinator->onTranscriptionComplete = [weak = weak_from_this()](const std::string& text, double duration) {
        if (auto self = weak.lock())
            self->m_pipeline->deliver(text, duration);
    };
}

QCoro::Task<void> TessivarAppDelegate::launch()
{
    // A dropped task does not keep the delegate alive, so the weak pointer is taken before the
    // wait and tested after it, before a member is used.
    const std::weak_ptr<bool> alive = m_alive;
    auto initializing = m_initService->initializeApp();
    co_await initializing;
    if (alive.expired())
        co_return;
    // With no tray item the popover is the way into the application, so it opens by itself, unless
    // the onboarding window is already there.
    if (!m_popover->statusItem() && !m_onboardingWindow)
        showPopover();
    const auto days = m_appState->historyRetentionDays.get();
    // A retention below one day turns the cleanup off: 0 returns here and deletes nothing, while
    // 30 removes records older than 30 days.
    if (days < 1)
        co_return;
    auto cleaning = TranscriptionHistoryStore::shared().deleteOlderThan(static_cast<int>(days));
    // After this wait only locals and the file's logger are used, so no further test of m_alive is
    // needed. A use of a member added below would need one.
    const int deleted = co_await cleaning;
    if (deleted > 0)
        logger.info("History cleanup: deleted " + std::to_string(deleted) + " records older than "
            + std::to_string(days) + " days");
}

void TessivarAppDelegate::togglePopover()
{
    if (m_popover)
        m_popover->toggle();
}

void TessivarAppDelegate::showPopover()
{
    if (m_popover)
        m_popover->show();
}

void TessivarAppDelegate::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void TessivarAppDelegate::openSettingsWindow()
{
    if (front(m_settingsWindow))
        return;
    // Reached with a null pointer, or with a window that is hidden but not deleted; the latter is
    // removed so that there is at most one settings window.
    delete m_settingsWindow.data();
    UpdateManager& updates = UpdateManager::shared();
    TabbedSettingsView::Services services { TranscriptionHistoryStore::shared(), NotificationManager::shared(),
        settingsPasteboard(), m_environment.settingsLinks, m_environment.clock,
        { updates.currentVersion(), updates.isCheckingForUpdates, [&updates] { updates.checkForUpdates(); } },
        [] { return std::chrono::system_clock::now(); }, m_environment.makePersonasTab };
    auto* view = new TabbedSettingsView(*m_appState, *m_engineCoordinator, *m_permissionManager, std::move(services));
    m_settingsWindow = makeWindow(view, "Tessivar Settings", TabbedSettingsView::minimumContentSize);
    centreAndFront(m_settingsWindow);
    logger.info("Settings window opened");
}

void TessivarAppDelegate::openOnboardingWindow()
{
    openOnboardingAt(OnboardingPage::welcome);
}

void TessivarAppDelegate::openModelSetup()
{
    openOnboardingAt(OnboardingPage::modelDownload);
}

void TessivarAppDelegate::openOnboardingAt(OnboardingPage page)
{
    if (front(m_onboardingWindow)) {
        auto* open = m_onboardingWindow->findChild<OnboardingView*>();
        // An open window is moved on only when the model page is asked for. A request for the
        // welcome page just brings it to the front and does not throw the user back from the page
        // they are on.
        if (open && page == OnboardingPage::modelDownload)
            open->showModelPage();
        return;
    }
    delete m_onboardingWindow.data();
    auto* view = new OnboardingView(*m_permissionManager, *m_engineCoordinator, *m_appState, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            logger.info("Onboarding completed - finalizing initialization");
            self->completeOnboarding();
        }
    });
    if (page == OnboardingPage::modelDownload)
        view->showModelPage();
    view->setFixedSize(onboardingSize);
    m_onboardingWindow = makeWindow(view, "Welcome to Tessivar", onboardingSize);
    // The window's layout has no margins, so the window takes the same 600 x 500 as the view
    // inside it.
    m_onboardingWindow->setFixedSize(onboardingSize);
    centreAndFront(m_onboardingWindow);
    logger.info("Onboarding window opened");
}

QCoro::Task<void> TessivarAppDelegate::completeOnboarding()
{
    const std::weak_ptr<bool> alive = m_alive;
    auto finalizing = m_initService->finalizeInitialization();
    co_await finalizing;
    if (alive.expired())
        co_return;
    // Leaves the finished onboarding on screen for half a second. The delegate can go away during
    // this wait as well, so m_alive is tested again after it.
    co_await m_environment.clock.sleep(onboardingCloseDelay);
    if (alive.expired())
        co_return;
    // The user may have closed the window during the wait, and the QPointer is then null.
    if (m_onboardingWindow)
        m_onboardingWindow->close();
    showPopover();
}

// The five characters of "open " are cut off and the rest is taken as the URL: "open abc:def"
// gives "abc:def". "toggle" acts like a press of the shortcut. Anything else, "show" or a bare
// "open" without the space included, shows the popover.
void TessivarAppDelegate::handleInstanceMessage(const std::string& message)
{
    if (message.starts_with("open ")) {
        handleURLEvent(message.substr(5));
        return;
    }
    if (message == "toggle") {
        GlobalShortcutsManager::shared().pressedByCommand();
        return;
    }
    showPopover();
}

void TessivarAppDelegate::handleURLEvent(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // A plain word such as "settings" parses as a valid relative URL, so the scheme has to be
    // tested separately.
    if (url.empty() || !parsed.isValid() || parsed.scheme().isEmpty()) {
        logger.info("Invalid URL event received");
        return;
    }
    logger.info("URL event received: " + parsed.toString(QUrl::FullyEncoded).toStdString());
}

// The open popover holds the keyboard, so a paste chord pressed now would land
// in it: the paste waits until the user has closed it and the keyboard is back
// with the window they came from.
QCoro::Task<bool> TessivarAppDelegate::awaitPasteTarget()
{
    // When the popover does not hold the keyboard there is nothing to wait for, and the paste may
    // go out at once.
    if (!m_popover || !m_popover->popover().holdsKeyboard())
        co_return true;
    logger.info("Pasting once the popover has given the keyboard back");
    platform::PopoverWindow* popover = &m_popover->popover();
    // The two waits have separate limits: up to about two minutes for the user to close the
    // popover, then about two seconds for the keyboard to move. The raw popover pointer is usable
    // in both conditions because awaitKeyboard tests m_alive after each sleep, before it calls the
    // condition again.
    const bool closed = co_await awaitKeyboard([popover] { return !popover->holdsKeyboard(); }, pasteWaitForPopover);
    if (!closed)
        co_return false;
    co_return co_await awaitKeyboard([popover] { return popover->hasGivenKeyboardBack(); }, pasteWaitForKeyboard);
}

// True once the condition holds; false when the limit passes or the program ends first.
QCoro::Task<bool> TessivarAppDelegate::awaitKeyboard(std::function<bool()> given, std::chrono::milliseconds limit)
{
    const std::weak_ptr<bool> alive = m_alive;
    // Time is counted in check intervals, not measured. With a limit of 2 s and 50 ms between
    // checks, waited runs from 0 to 2000, which makes 41 checks and about 2.05 s in all; a limit
    // of zero still checks once.
    for (std::chrono::milliseconds waited { 0 }; waited <= limit; waited += keyboardCheckInterval) {
        if (given())
            co_return true;
        co_await m_environment.clock.sleep(keyboardCheckInterval);
        // The expiry is tested first, since m_terminating is itself a member. A quit closes the
        // popover, which could otherwise satisfy the condition and let a paste out while the
        // program is ending.
        if (alive.expired() || m_terminating)
            co_return false;
    }
    co_return false;
}

void TessivarAppDelegate::requestTermination()
{
    // A quit can be asked for more than once, by a termination signal and by the application's
    // quit event; the later requests must not restart the time limit or the delivery.
    if (m_terminating)
        return;
    m_terminating = true;
    logger.info("Quitting: delivering what is finished");
    // The user sees the program go at once, while what they said is still being kept.
    closePopover();
    // A quit that comes before the launch has built the pipeline has nothing to deliver.
    if (!m_pipeline) {
        finishTermination();
        return;
    }
    // Started before the delivery, so that a transcription that hangs cannot hold the program open
    // for longer than ten seconds. The timer is kept in a member until finishTermination() drops
    // it.
    m_terminationLimit
        = m_environment.clock.startTimer(deliveryLimitAtQuit, TimerRepetition::once, [weak = weak_from_this()] {
              if (auto self = weak.lock()) {
                  logger.info("Quitting before everything was delivered: the time for it has run out");
                  self->finishTermination();
              }
          });
    deliverBeforeQuitting();
}

// The pipeline is switched to keeping only before the recordings are finished. In the other order,
// a transcript that arrives while they finish could still be pasted.
QCoro::Task<void> TessivarAppDelegate::deliverBeforeQuitting()
{
    const std::weak_ptr<bool> alive = m_alive;
    // What the user said into a recording that the quit cuts short goes into
    // the history; it is typed nowhere, since the user has moved on.
    m_pipeline->keepOnlyFromNow();
    if (m_engineCoordinator->isRecording.get())
        logger.info("Quitting during a recording: transcribing what was heard into the history");
    auto finishing = m_engineCoordinator->finishRecordings();
    co_await finishing;
    if (alive.expired())
        co_return;
    // With nothing left in the pipeline the program ends here. Otherwise the idle callback below
    // or the time limit ends it, whichever comes first.
    if (m_pipeline->isIdle()) {
        finishTermination();
        co_return;
    }
    m_pipeline->onIdle = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->finishTermination();
    };
}

void TessivarAppDelegate::finishTermination()
{
    m_terminationLimit.reset();
    // exit() ends the event loop directly. quit() would go through the quit event, which the guard
    // in TessivarMain swallows and turns into another requestTermination(), and that returns early
    // because m_terminating is set.
    QCoreApplication::exit(0);
}

// Called by main() once the event loop has ended. The process then leaves through _Exit, which
// runs no destructors, so what must be undone outside the program, such as the tray item and the
// shortcut, is undone here.
void TessivarAppDelegate::applicationWillTerminate()
{
    logger.info("applicationWillTerminate - cleaning up");
    if (m_popover)
        m_popover->removeStatusItem();
    m_cancellables.clear();
    // A quit can come before the launch has registered the shortcut, and then there is nothing to
    // release.
    if (GlobalShortcutsManager::shared().isInitialized())
        GlobalShortcutsManager::shared().deinitialize();
}

} // namespace tessivar
