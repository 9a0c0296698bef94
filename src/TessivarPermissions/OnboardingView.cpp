/*
 * Builds the pages and the footer once, then keeps them in step with a flow object that holds the
 * current step and the download's state. Button handlers and set-up steps change the flow first
 * and then call refresh(), which copies its state to the widgets. The first show event starts the
 * model set-up as a coroutine; this and the install from a folder both end in setUpFinished(),
 * which passes the engine's outcome to the flow.
 */
#include "TessivarPermissions/OnboardingView.h"

#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/Wording.h"
#include "TessivarCore/Dictation/GlobalShortcutsManager.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarPermissions/AccessibilityPermissionCard.h"
#include "TessivarPermissions/CompletionCard.h"
#include "TessivarPermissions/MicrophonePermissionCard.h"
#include "TessivarPermissions/ModelDownloadCard.h"
#include "TessivarPermissions/NotificationPermissionCard.h"
#include "TessivarPermissions/WelcomeCard.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/ProgressBar.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/ShortcutText.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Transitions.h"

#include <fmt/format.h>

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QStackedWidget>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view category = "OnboardingView";
constexpr auto pageTransition = 300ms;
constexpr int padding = 16;

void print(std::string_view line)
{
    printDiagnostic(category, line);
}

platform::Pasteboard& desktopPasteboard()
{
    // Made at the first copy and then shared by all views, so a view that is given its own
    // pasteboard doesn't create it.
    static platform::QtPasteboard pasteboard;
    return pasteboard;
}

OnboardingView::Services defaultServices()
{
    // The shortcut is a function and not a value, so each call reads the combination that holds at
    // that moment.
    return { NotificationManager::shared(), QtClock::shared(),
        [] { return GlobalShortcutsManager::shared().dictationCombination(); } };
}

// The desktop's folder dialog, over the onboarding window.
std::optional<std::filesystem::path> askForModelFolder(QWidget* parent)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, productText("Choose the folder that holds the speech model"), QDir::homePath());
    // Qt returns an empty string when the user cancels; callers get that as nullopt.
    if (chosen.isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

} // namespace

OnboardingView::OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
    AppState& appState, std::function<void()> onComplete, QWidget* parent)
    : OnboardingView(permissionManager, engineCoordinator, appState, std::move(onComplete), defaultServices(), parent)
{
}

// The three application objects are kept by reference, as are the notification manager and the
// clock inside the services, so all of them must outlive the view.
OnboardingView::OnboardingView(PermissionManager& permissionManager, EngineCoordinatorViewModel& engineCoordinator,
    AppState& appState, std::function<void()> onComplete, Services services, QWidget* parent)
    : QWidget(parent)
    , m_permissions(permissionManager)
    , m_engine(engineCoordinator)
    , m_appState(appState)
    , m_onComplete(std::move(onComplete))
    , m_services(std::move(services))
{
    setFixedSize(size);
    setAccessibleName(productText("Welcome to Tessivar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Takes the last step's index, 5, and not the page count, 6, because refresh() sets the bar to
    // the zero-based step.
    m_progress = new ProgressBar(OnboardingFlow::lastStep);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(padding, padding, padding, padding);
    progressRow->addWidget(m_progress);
    column->addLayout(progressRow);
    column->addWidget(buildPages(), 1);
    column->addWidget(buildFooter());
    // Must come after both build calls: refresh() uses the page stack, the download card and the
    // two footer buttons without a null check.
    refresh();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::buildPages()
{
    // The pages must be added in the order of OnboardingPage, since showPage() uses the flow's
    // step directly as the stack's index. Step 3, for example, has to be the notification card.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(new WelcomeCard);
    m_microphoneCard = new MicrophonePermissionCard(m_permissions, m_services.clock);
    m_pages->addWidget(m_microphoneCard);
    m_accessibilityCard = new AccessibilityPermissionCard(m_permissions, m_services.clock, [this] {
        m_flow.skipAccessibility();
        refresh();
    });
    m_pages->addWidget(m_accessibilityCard);
    m_notificationCard = new NotificationPermissionCard(
        m_flow.notificationPermissionGranted, [this](bool granted) { m_flow.notificationPermissionGranted = granted; },
        m_services.notifications, m_services.clock);
    m_pages->addWidget(m_notificationCard);
    m_downloadCard = new ModelDownloadCard({ .retry = [this] { startBackgroundModelDownload(); },
        .chooseFolder = [this] { chooseModelFolder(); },
        .copyDetail = [this](const std::string& detail) { copyDetail(detail); } });
    m_pages->addWidget(m_downloadCard);
    // Read once, while the pages are built, so the completion card gets the combination of that
    // moment. The test is needed because calling an empty std::function throws.
    const auto shortcut = m_services.boundShortcut ? m_services.boundShortcut() : std::nullopt;
    m_completionCard = new CompletionCard(shortcut, [this] {
        // Taken before finish(), which runs the completion callback and closes the window. The
        // flag below is then set through a reference to the application's state itself, without
        // going through the view again.
        AppState& appState = m_appState;
        finish();
        appState.hasCompletedOnboarding = true;
    });
    m_pages->addWidget(m_completionCard);
    return m_pages;
}

QWidget* OnboardingView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(padding, padding - 4, padding, padding);
    m_previous = new SecondaryButton("Previous", SecondaryButton::bordered(13));
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_flow.previous();
        refresh();
    });
    row->addWidget(m_previous);
    row->addStretch();
    m_next = new PrimaryButton("Next", 16);
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_flow.next();
        refresh();
    });
    row->addWidget(m_next);
    return footer;
}

void OnboardingView::refresh()
{
    // A footer button that goes away hands the keyboard to the other one.
    const bool nextUsable = m_flow.isNextShown() && m_flow.isNextEnabled();
    // Focus has to move before the buttons change below, because Qt picks a new focus widget by
    // itself once the focused one is hidden or disabled. On reaching the download page with the
    // models not ready, for example, Next loses its use and Previous takes the keyboard; back on
    // step 0 it goes the other way.
    if (m_next->hasFocus() && !nextUsable)
        m_previous->setFocus(Qt::OtherFocusReason);
    if (m_previous->hasFocus() && !m_flow.isPreviousEnabled())
        m_next->setFocus(Qt::OtherFocusReason);
    showPage(m_flow.currentStep());
    m_progress->setValue(m_flow.currentStep());
    m_previous->setEnabled(m_flow.isPreviousEnabled());
    m_next->setVisible(m_flow.isNextShown());
    m_next->setEnabled(m_flow.isNextEnabled());
    m_downloadCard->showState({ .isDownloading = m_flow.isDownloadingModel(),
        .copiesFolder = m_copiesFolder,
        .error = m_flow.downloadError(),
        .failure = m_failure,
        .complete = m_flow.isModelDownloadComplete() });
}

void OnboardingView::showPage(int step)
{
    // refresh() also runs for changes that stay on the page, such as the end of a download.
    // Returning here keeps those from moving the focus, logging a page or fading it in again.
    if (m_pages->currentIndex() == step)
        return;
    // The keyboard moves from a page that goes away to the footer, not into the next page.
    QWidget* focused = focusWidget();
    // Next gets the focus if it can be used on the new page, otherwise Previous. The flow already
    // stands on the new step here, while the buttons still show the old state, so the flow is
    // asked and not the buttons.
    if (focused && m_pages->isAncestorOf(focused))
        (m_flow.isNextShown() && m_flow.isNextEnabled() ? static_cast<QWidget*>(m_next) : m_previous)
            ->setFocus(Qt::OtherFocusReason);
    m_pages->setCurrentIndex(step);
    print(fmt::format("[OnboardingView] Showing page {} of {}", step + 1, OnboardingFlow::pageCount));
    // A page chosen before the window is shown appears without a fade.
    if (isVisible())
        fadeIn(m_pages->currentWidget(), pageTransition);
}

QWidget* OnboardingView::currentPage() const
{
    return m_pages->currentWidget();
}

bool OnboardingView::canDismiss() const
{
    return m_flow.canDismiss(m_permissions.criticalPermissionsGranted());
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets a show event each time it is shown again, but only the first may start the
    // download. showModelPage() sets the same flag to hold that start back.
    if (m_downloadStarted)
        return;
    m_downloadStarted = true;
    startBackgroundModelDownload();
}

QCoro::Task<void> OnboardingView::startBackgroundModelDownload()
{
    // The flow is marked as downloading before the coroutine suspends, so a second call, or an
    // install from a folder, returns here instead of running beside the first.
    if (m_flow.isDownloadingModel())
        co_return;
    // Both conditions must hold to skip the set-up; with only one of them true, the engine's
    // initialisation still runs.
    if (m_engine.isModelDownloaded() && m_engine.isModelsReady) {
        m_flow.modelsAlreadyReady();
        refresh();
        co_return;
    }
    // The view can be destroyed while the coroutine is suspended. The weak pointer lives in the
    // coroutine's own frame and expires with m_alive, so the check after the await touches no
    // member of a view that is gone.
    const std::weak_ptr<bool> alive = m_alive;
    m_downloadStarted = true;
    m_copiesFolder = false;
    m_flow.downloadStarted();
    refresh();
    auto loading = m_engine.preInitializeAllModels();
    co_await loading;
    if (!alive.expired())
        setUpFinished();
}

QCoro::Task<void> OnboardingView::installModelsFrom(std::filesystem::path folder)
{
    if (m_flow.isDownloadingModel())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    // Set before refresh(), which hands it to the download card; a normal download sets it back to
    // false.
    m_copiesFolder = true;
    m_flow.downloadStarted();
    refresh();
    auto installing = m_engine.installModelsFrom(std::move(folder));
    co_await installing;
    if (!alive.expired())
        setUpFinished();
}

void OnboardingView::setUpFinished()
{
    const std::optional<std::string> error = m_engine.engineError.get();
    // A success clears the failure of an earlier attempt, so the card never gets old words beside
    // a finished download.
    m_failure = error ? m_engine.modelFailure.get() : std::nullopt;
    m_flow.downloadFinished(error);
    if (!error)
        sendModelReadyNotification();
    refresh();
    const auto words = m_failure.value_or(ModelSetupFailure {}).headline();
    print(error ? "[OnboardingView] The model set-up failed: " + std::string(words)
                : std::string("[OnboardingView] The speech models are ready"));
}

void OnboardingView::showModelPage()
{
    // An error counts only while the models aren't ready.
    const bool failed = m_engine.engineError.get().has_value() && !m_engine.isModelsReady;
    if (!isVisible() && !m_downloadStarted && failed) {
        // The failure is shown as the engine holds it; "Retry" starts the next download.
        m_downloadStarted = true;
        m_failure = m_engine.modelFailure.get();
        // The error is present here, so the flow takes its failure branch: it stores the error and
        // doesn't move to the completion page.
        m_flow.downloadFinished(m_engine.engineError.get());
    }
    m_flow.showModelPage();
    refresh();
}

void OnboardingView::chooseModelFolder()
{
    const auto folder = m_services.chooseModelFolder ? m_services.chooseModelFolder() : askForModelFolder(window());
    // The task isn't awaited. The path is passed by value, so the coroutine keeps its own copy
    // after this function returns.
    if (folder)
        installModelsFrom(*folder);
}

void OnboardingView::copyDetail(const std::string& detail)
{
    auto& pasteboard = m_services.pasteboard ? *m_services.pasteboard : desktopPasteboard();
    pasteboard.writeText(platform::Selection::clipboard, detail);
}

void OnboardingView::sendModelReadyNotification()
{
    if (!m_flow.notificationPermissionGranted) {
        print("[OnboardingView] Skipping model ready notification - permissions not granted");
        return;
    }
    // Asked again when the notification is sent, because the combination may have changed since
    // the pages were built.
    const auto shortcut = m_services.boundShortcut ? m_services.boundShortcut() : std::nullopt;
    m_services.notifications.sendNotification("Model installed!",
        platform::reworded(withShortcutKeys("Try transcribing with Option + Space", shortcut)),
        std::string("model-ready"));
}

void OnboardingView::finish()
{
    print("[OnboardingView] Completion card - calling onComplete callback");
    if (m_onComplete)
        m_onComplete();
    print("[OnboardingView] Dismissing onboarding window");
    // Closes the top-level window that holds this view, or the view itself if it has no parent
    // window.
    window()->close();
}

} // namespace tessivar
