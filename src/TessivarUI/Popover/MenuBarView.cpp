/*
 * Lays out the menu bar popover and keeps it in step with the app state, the engine and the
 * permissions. Most subscriptions only queue a refresh, which reads the current values afresh,
 * turns them into cues for the header and matches the transcript rows to the list. Recording
 * changes also drive the icon's pulse, and level changes go straight to the meter. The highlighted
 * row is tracked apart from this, by asking again where the pointer is whenever the rows may have
 * moved.
 */
#include "TessivarUI/Popover/MenuBarView.h"

#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Services/Diagnostics.h"
#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarCore/Shell/MenuBarHelper.h"
#include "TessivarCore/State/AutoPasteDefault.h"
#include "TessivarCore/State/PermissionStatus.h"
#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/ScrollBars.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Section.h"
#include "TessivarUI/Components/ShortcutText.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Popover/AudioLevelIndicator.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/PopoverCues.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QBoxLayout>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

constexpr int inset = 16;
constexpr auto pulseStep = 800ms;
constexpr auto quitDelay = 100ms;
constexpr double pulseScale = 1.1;
constexpr int emptyStateHeight = 200;
constexpr int listMaximumHeight = 300;

const platform::Logger logger = coreLogger("MenuBarView");

// A row of the header's banners: inset on both sides, inside the popover's inset.
QWidget* insetBanner(Card* banner, QWidget* parent)
{
    // The holder, not the card, goes into the header's column, and its layout makes it the card's
    // parent. To hide a banner, hide that parent, as refreshHeader() does: hiding only the card
    // would leave an empty holder with the column's spacing around it.
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(inset, 0, inset, 0);
    layout->addWidget(banner);
    return holder;
}

QHBoxLayout* bannerLayout(Card* banner, int spacing)
{
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(inset, 4, inset, 4);
    row->setSpacing(spacing);
    return row;
}

} // namespace

MenuBarView::MenuBarView(AppState& appState, EngineCoordinatorViewModel& engineCoordinator,
    PermissionManager& permissionManager, Services services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_engine(engineCoordinator)
    , m_permissions(permissionManager)
    , m_services(std::move(services))
    , m_pulse(this)
{
    setFixedSize(size);
    setAccessibleName(productText("Tessivar"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 16, 0, 16);
    root->setSpacing(0);
    root->addWidget(buildHeader());
    root->addSpacing(12 + 4);
    root->addWidget(new Divider(this));
    root->addSpacing(4 + 8);
    // Only this section has a stretch factor, so within the fixed size it gives up height when a
    // banner appears above and takes it back when the banner goes.
    root->addWidget(buildRecentSection(), 1);
    root->addSpacing(8 + 4);
    root->addWidget(new Divider(this));
    root->addSpacing(4 + 8);
    root->addWidget(buildActions());

    // One loop is a whole beat, up to 1.1 and back, in 2 × 800 = 1600 ms. It ends on the scale it
    // starts with, so the endless loop shows no jump.
    m_pulse.setKeyValueAt(0, 1.0);
    m_pulse.setKeyValueAt(0.5, pulseScale);
    m_pulse.setKeyValueAt(1, 1.0);
    m_pulse.setDuration(static_cast<int>(2 * pulseStep.count()));
    m_pulse.setEasingCurve(QEasingCurve::InOutSine);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& scale) { m_statusIcon->setScale(scale.toDouble()); });

    // All the build functions must have run by now, since refresh() and the observers use the
    // widgets they create without null checks.
    refresh();
    observe();
}

MenuBarView::~MenuBarView() = default;

QWidget* MenuBarView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildStatusRow());
    column->addWidget(buildPermissionRow());
    column->addWidget(buildLoadingRow());
    return header;
}

QWidget* MenuBarView::buildStatusRow()
{
    auto* status = new QWidget(this);
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(8);
    // Widgets made without a parent here get one when they are added to a layout that is already
    // installed on a widget.
    m_statusIcon = new SymbolLabel("mic.circle", 24, Tone::secondary);
    row->addWidget(m_statusIcon);
    m_statusLine = new TextLabel(systemFont(14, FontWeight::medium), Tone::primary);
    row->addWidget(m_statusLine);
    row->addStretch();
    m_levelMeter = new AudioLevelIndicator;
    row->addWidget(m_levelMeter);
    return status;
}

QWidget* MenuBarView::buildPermissionRow()
{
    m_permissionRow = new Card(bannerLook(Tone::orange), this);
    auto* row = bannerLayout(m_permissionRow, 4);
    row->addWidget(new SymbolLabel("exclamationmark.triangle.fill", 11, Tone::orange));
    row->addWidget(new TextLabel("Permissions needed", systemFont(11), Tone::secondary));
    row->addStretch();
    m_fixButton = new SecondaryButton("Fix", SecondaryButton::plain(Tone::brand, 11));
    m_fixButton->setAccessibleName(productText("Fix permissions"));
    connect(m_fixButton, &QPushButton::clicked, this, [] { MenuBarHelper::openOnboarding(); });
    row->addWidget(m_fixButton);
    return insetBanner(m_permissionRow, this);
}

QWidget* MenuBarView::buildLoadingRow()
{
    m_loadingRow = new Card(bannerLook(Tone::brand, 0.08), this);
    auto* row = bannerLayout(m_loadingRow, 6);
    m_loadingSpinner = new Spinner(10, Tone::secondary);
    m_loadingSpinner->setFixedSize(14, 14);
    row->addWidget(m_loadingSpinner);
    m_loadingWarning = new SymbolLabel("exclamationmark.triangle.fill", 11, Tone::orange);
    row->addWidget(m_loadingWarning);
    m_loadingText = new TextLabel(systemFont(11), Tone::secondary);
    m_loadingText->setWordWrap(true);
    row->addWidget(m_loadingText, 1);
    // Keeps the text as tall as a Fix button, so the row doesn't shrink while its own buttons are
    // hidden. It reads m_fixButton, so buildPermissionRow() has to run before this function.
    m_loadingText->setMinimumHeight(m_fixButton->sizeHint().height());
    m_modelRetryButton = new SecondaryButton("Retry", SecondaryButton::plain(Tone::brand, 11));
    m_modelRetryButton->setAccessibleName(productText("Retry setting up the speech model"));
    connect(m_modelRetryButton, &QPushButton::clicked, this, [this] { m_engine.preInitializeAllModels(); });
    row->addWidget(m_modelRetryButton);
    m_modelFixButton = new SecondaryButton("Fix", SecondaryButton::plain(Tone::brand, 11));
    m_modelFixButton->setAccessibleName(productText("Set up the speech model"));
    connect(m_modelFixButton, &QPushButton::clicked, this, [] { MenuBarHelper::openModelSetup(); });
    row->addWidget(m_modelFixButton);
    return insetBanner(m_loadingRow, this);
}

QWidget* MenuBarView::buildRecentSection()
{
    auto* section = new Section("History", inset, this);
    m_clearButton = new SecondaryButton("Clear", SecondaryButton::plain(Tone::brand, 11));
    m_clearButton->setAccessibleName(productText("Clear recent transcripts"));
    // Only the state is emptied here. The rows go when the change reaches refreshTranscripts().
    connect(m_clearButton, &QPushButton::clicked, this,
        [this] { m_appState.recentTranscripts = std::vector<TranscriptItem> {}; });
    section->setAccessory(m_clearButton);

    m_recentContent = new QStackedWidget(section);
    m_emptyState = new TextLabel(systemFont(12), Tone::secondary);
    m_emptyState->setAlignment(Qt::AlignCenter);
    m_emptyState->setWordWrap(true);
    m_emptyState->setContentsMargins(inset, 0, inset, 0);
    m_emptyState->setFixedHeight(emptyStateHeight);
    // The order of these two pages matters: refreshTranscripts() and showsEmptyState() take index
    // 0 for the empty text and 1 for the list.
    m_recentContent->addWidget(m_emptyState);
    m_recentContent->addWidget(buildTranscriptList());
    section->addContent(m_recentContent, 1);
    return section;
}

QWidget* MenuBarView::buildTranscriptList()
{
    m_scrollArea = new QScrollArea;
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setMaximumHeight(listMaximumHeight);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    useThinScrollBars(m_scrollArea);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    // The stretch stays last and takes the spare height, so a few rows sit at the top instead of
    // spreading out. Rows are inserted by index in front of it.
    m_rowsLayout->addStretch();
    m_scrollArea->setWidget(list);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followPointerLater(); });
    return m_scrollArea;
}

QWidget* MenuBarView::buildActions()
{
    auto* actions = new QWidget(this);
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_recordButton = new ModernRecordingButton;
    // The returned task is dropped on purpose of the signal: a QCoro task starts at once and runs
    // on without its Task object.
    connect(m_recordButton, &QAbstractButton::clicked, this, [this] { record(); });
    auto* recordRow = new QHBoxLayout;
    recordRow->setContentsMargins(inset - 3, 0, inset - 3, 0);
    recordRow->addWidget(m_recordButton);
    column->addLayout(recordRow);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(inset - 5, 0, inset - 5, 8);
    controls->setSpacing(12);
    m_settingsButton = new SecondaryButton("Settings", SecondaryButton::plain(Tone::primary, 12, "gear", 12));
    connect(m_settingsButton, &QPushButton::clicked, this, [] {
        MenuBarHelper::closeMenuBar();
        MenuBarHelper::openSettings();
    });
    controls->addWidget(m_settingsButton);
    controls->addStretch();
    m_quitButton = new SecondaryButton("Quit", SecondaryButton::plain(Tone::secondary, 12));
    connect(m_quitButton, &QPushButton::clicked, this, [this] { quit(); });
    controls->addWidget(m_quitButton);
    column->addLayout(controls);
    return actions;
}

void MenuBarView::observe()
{
    // Observers hear of an assignment before it lands: the view redraws a turn later.
    m_subscriptions.push_back(m_appState.subscribeToChanges([this] { scheduleRefresh(); }));
    // The pulse uses the value passed in, because m_engine.isRecording may still hold the old one
    // during this call.
    m_subscriptions.push_back(m_engine.isRecording.observe([this](bool recording) {
        recordingChanged(recording);
        scheduleRefresh();
    }));
    m_subscriptions.push_back(m_engine.isModelsReady.observe([this](bool) { scheduleRefresh(); }));
    m_subscriptions.push_back(m_engine.engineError.observe([this](const auto&) { scheduleRefresh(); }));
    m_subscriptions.push_back(m_engine.modelFailure.observe([this](const auto&) { scheduleRefresh(); }));
    // The level skips the queued refresh, so a new reading touches the meter and nothing else.
    m_subscriptions.push_back(m_engine.audioLevel.observe([this](float level) { m_levelMeter->setLevel(level); }));
    m_subscriptions.push_back(m_permissions.microphoneStatus.observe([this](auto) { scheduleRefresh(); }));
    m_subscriptions.push_back(m_permissions.accessibilityStatus.observe([this](auto) { scheduleRefresh(); }));
}

void MenuBarView::scheduleRefresh()
{
    // Several changes in one turn share one refresh: if isRecording and engineError both change,
    // one queued call reads both new values.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // With this as the context object, Qt drops the queued call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

void MenuBarView::refresh()
{
    // Cleared before the work, so that a change made during the refresh queues another pass
    // instead of being lost.
    m_refreshPending = false;
    refreshHeader();
    refreshTranscripts();
}

void MenuBarView::refreshHeader()
{
    const bool recording = m_engine.isRecording;
    // popoverCues() makes the decisions about text and rows from this one set of values. The lines
    // below only apply them, so a new condition belongs there.
    const PopoverCues cues
        = popoverCues({ recording, m_engine.isModelsReady, m_permissions.criticalPermissionsGranted(),
            m_engine.engineError.get(), m_engine.modelFailure.get(), m_permissions.accessibilityProblem() });
    m_statusIcon->setSymbol(recording ? "mic.circle.fill" : "mic.circle");
    m_statusIcon->setTone(recording ? Tone::red : Tone::secondary);
    // A paste problem takes the place of the status text and goes in verbatim, while the status
    // text goes in as product text.
    if (cues.pasteProblemText)
        m_statusLine->setVerbatimText(*cues.pasteProblemText);
    else
        m_statusLine->setProductText(cues.statusText);
    m_levelMeter->setVisible(cues.showsLevelMeter);
    // The visibility is set first because setLevel() looks at it: a visible meter slides to the
    // level, a hidden one takes it at once.
    m_levelMeter->setLevel(m_engine.audioLevel);
    m_permissionRow->parentWidget()->setVisible(cues.showsPermissionRow);
    m_loadingRow->parentWidget()->setVisible(cues.showsLoadingRow);
    // One optional picks the whole look of the row. With an error text it shows the warning
    // symbol, Retry and Fix on orange; without one, the spinner on the brand colour.
    m_loadingSpinner->setVisible(!cues.modelErrorText);
    m_loadingWarning->setVisible(cues.modelErrorText.has_value());
    m_modelRetryButton->setVisible(cues.modelErrorText.has_value());
    m_modelFixButton->setVisible(cues.modelErrorText.has_value());
    m_loadingRow->setLook(
        bannerLook(cues.modelErrorText ? Tone::orange : Tone::brand, cues.modelErrorText ? 0.1 : 0.08));
    if (cues.modelErrorText)
        m_loadingText->setProductText(*cues.modelErrorText);
    else
        m_loadingText->setProductText("Loading speech models...");
    m_recordButton->setRecording(recording);
}

void MenuBarView::refreshTranscripts()
{
    const auto& items = m_appState.recentTranscripts.get();
    if (items.empty()) {
        // A missing callback counts as no bound shortcut. The callback is asked again on each
        // refresh with an empty list, so the hint follows a changed shortcut from then on.
        const auto shortcut = m_services.boundShortcut ? m_services.boundShortcut() : std::nullopt;
        m_emptyState->setProductText(withShortcutKeys("Press ⌥Space to start transcribing in any app", shortcut));
    }
    m_clearButton->setVisible(!items.empty());
    m_recentContent->setCurrentIndex(items.empty() ? 0 : 1);
    // Rows are matched by id. A listed row is moved from m_rows to kept and reused, an unknown id
    // gets a new row, and whatever is left in m_rows is no longer listed. With rows A and B and
    // the items C, A, the loop creates C, moves A to index 1 and leaves B to be deleted.
    std::map<Uuid, TranscriptRow*> kept;
    const std::size_t listed = std::min(items.size(), listedTranscripts);
    for (std::size_t index = 0; index < listed; ++index) {
        const TranscriptItem& item = items[index];
        TranscriptRow* row = nullptr;
        if (auto found = m_rows.find(item.id); found != m_rows.end()) {
            row = found->second;
            m_rows.erase(found);
        } else {
            // The row's callbacks outlive this loop, so they hold copies of the id and the text. A
            // reference to item would dangle once the list is replaced.
            const Uuid id = item.id;
            row = new TranscriptRow(item, m_appState, m_services.pasteboard,
                { [this, id](bool entered) { rowHoverChanged(id, entered); },
                    [this, text = item.text] { copy(text); } });
            // Lets eventFilter() see when the row moves or changes its size.
            row->installEventFilter(this);
        }
        // Inserting a widget that the layout already holds moves it. After each pass the first
        // index + 1 places therefore hold the listed rows in order, and rows no longer listed are
        // pushed behind them.
        m_rowsLayout->insertWidget(static_cast<int>(index), row);
        row->setHovered(m_hoveredTranscript == item.id);
        kept.emplace(item.id, row);
    }
    for (auto& [id, row] : m_rows)
        row->deleteLater();
    m_rows = std::move(kept);
    // m_hoveredTranscript names a listed row or nothing, so an id that has just left the list is
    // dropped.
    if (m_hoveredTranscript && !m_rows.contains(*m_hoveredTranscript))
        m_hoveredTranscript.reset();
}

// The highlight is on the row under the pointer. A row's enter or leave is the
// cue to look where the pointer is, for rows also move under a pointer at rest
// (one expands, the list scrolls, a dictation arrives) without Qt telling them,
// and showing a row's copy button makes Qt send crossings of its own.
void MenuBarView::rowHoverChanged(const Uuid& id, bool entered)
{
    // A crossing without the pointer over the list (sent by a test or an
    // accessibility tool) is taken at its word.
    if (isPointerOverList())
        setHoveredTranscript(transcriptUnderPointer());
    else
        setHoveredTranscript(entered ? std::optional(id) : std::nullopt);
}

void MenuBarView::setHoveredTranscript(const std::optional<Uuid>& id)
{
    // Stored before the check below, so a nested call still leaves its id behind. setHovered() can
    // cause a crossing that leads back here; that call queues a new look at the pointer instead of
    // starting a second loop over the rows.
    m_hoveredTranscript = id;
    // Crossings sent while the highlight moves are answered once it has moved.
    if (m_movingHighlight) {
        followPointerLater();
        return;
    }
    m_movingHighlight = true;
    // At most one row matches. An empty id equals no row's id, so it clears every highlight.
    for (auto& [rowId, row] : m_rows)
        row->setHovered(id == rowId);
    m_movingHighlight = false;
}

void MenuBarView::followPointerLater()
{
    // A layout pass can move many rows, and each reports it. They share one lookup, made after the
    // current event is done.
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the highlight moves, since showing it can shift rows and call for
            // another lookup.
            m_followPending = false;
            // With the pointer elsewhere the present highlight is applied again, which keeps one
            // that was set by a crossing without the pointer. The conditional yields a copy, so a
            // nested call that changes m_hoveredTranscript can't change the id in mid-loop.
            setHoveredTranscript(isPointerOverList() ? transcriptUnderPointer() : m_hoveredTranscript);
        },
        Qt::QueuedConnection);
}

// Qt follows the pointer across the list's view, which stays in its place.
bool MenuBarView::isPointerOverList() const
{
    return isVisible() && m_scrollArea->viewport()->underMouse();
}

// Qt's own hit test, clipped to the list's view: the pointer is over a row's
// surface or one of its controls.
std::optional<Uuid> MenuBarView::transcriptUnderPointer() const
{
    const QWidget* viewport = m_scrollArea->viewport();
    // childAt() takes the view's own coordinates and returns the innermost visible child, or null
    // where there is none. That child is often a label or button inside a row, hence the ancestor
    // test below.
    const QWidget* under = viewport->childAt(viewport->mapFromGlobal(QCursor::pos()));
    if (!under)
        return std::nullopt;
    for (const auto& [id, row] : m_rows) {
        const QWidget* surface = row->rowSurface();
        if (under == surface || surface->isAncestorOf(under))
            return id;
    }
    return std::nullopt;
}

bool MenuBarView::eventFilter(QObject* watched, QEvent* event)
{
    // A row that moves or changes its height may have moved under the pointer.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        followPointerLater();
    // The event is only watched: the base class returns false, so the row still handles it.
    return QWidget::eventFilter(watched, event);
}

void MenuBarView::copy(const std::string& text)
{
    // The empty write has to come first; after the text it would be the last thing written to the
    // clipboard.
    m_services.pasteboard.write(platform::Selection::clipboard, {});
    m_services.pasteboard.writeText(platform::Selection::clipboard, text);
}

void MenuBarView::recordingChanged(bool recording)
{
    if (recording)
        startPulseAnimation();
    else
        stopPulseAnimation();
}

void MenuBarView::startPulseAnimation()
{
    // start() does nothing on a running animation, so stopping first makes a repeated start begin
    // a fresh beat.
    m_pulse.stop();
    m_statusIcon->setScale(1.0);
    m_pulse.start();
}

void MenuBarView::stopPulseAnimation()
{
    m_pulse.stop();
    // stop() freezes the scale wherever the beat was, for example at 1.06, so it is put back by
    // hand.
    m_statusIcon->setScale(1.0);
}

void MenuBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read once, so all rows work out their times from the same moment.
    const auto now = m_services.now();
    for (auto& [id, row] : m_rows)
        row->refreshTime(now);
    followPointerLater();
    // Starts on each show and isn't awaited: showEvent() returns while the permission check may
    // still be running.
    initializeAppState();
}

QCoro::Task<void> MenuBarView::initializeAppState()
{
    // The view may be destroyed while the check is awaited, which would leave this dangling. The
    // weak pointer lives in the coroutine's own frame, so it can be tested before any member is
    // touched. Another co_await added here needs the same test after it.
    const std::weak_ptr<bool> alive = m_alive;
    auto checking = m_permissions.checkPermissions();
    co_await checking;
    if (alive.expired())
        co_return;
    logger.info("[MenuBarView] Initial permission check:");
    logger.info("  - Mic: " + std::string(caseName(m_permissions.microphoneStatus)));
    logger.info("  - Accessibility: " + std::string(caseName(m_permissions.accessibilityStatus)));
    // While a critical permission is missing, onboarding opens again each time the popover is
    // shown.
    if (!m_permissions.criticalPermissionsGranted()) {
        logger.info("[MenuBarView] Auto-showing onboarding: criticalPermissions=false");
        MenuBarHelper::openOnboarding();
    }
    // Runs after the awaited check, so it is given the accessibility status as that check left it.
    enableAutoPasteOnce(m_appState, m_appState.userDefaults(), m_permissions.hasAccessibilityPermission());
}

QCoro::Task<void> MenuBarView::record()
{
    // The button is a toggle. Stopping comes before the permission check, so a running recording
    // can be ended even if a permission has been withdrawn meanwhile.
    if (m_engine.isRecording) {
        auto stopping = m_engine.stopRecording();
        co_await stopping;
        co_return;
    }
    if (!m_permissions.criticalPermissionsGranted()) {
        MenuBarHelper::openOnboarding();
        co_return;
    }
    // Both the call and the await are inside the try, so a failure in either is logged. No one
    // awaits this task, so an escaping exception would reach no caller. Nothing here reads a
    // member after an await, which is why there is no weak pointer as in initializeAppState().
    try {
        auto starting = m_engine.startRecording();
        co_await starting;
    } catch (...) {
        logger.info("Failed to start recording: " + describeFailure(std::current_exception()));
    }
}

void MenuBarView::quit()
{
    // Posted before the timer starts, so those who listen for it hear of the quit at least 100 ms
    // before terminate is called.
    NotificationCenter::defaultCenter().post(willTerminateNotification);
    // The lambda holds its own copy of terminate and doesn't use the view. An empty one makes the
    // timer do nothing.
    m_quitTimer = m_services.clock.startTimer(quitDelay, TimerRepetition::once, [terminate = m_services.terminate] {
        if (terminate)
            terminate();
    });
}

QString MenuBarView::statusText() const
{
    return m_statusLine->text();
}

QString MenuBarView::modelRowText() const
{
    // Each refresh sets this text even when the row is hidden, so it says nothing about whether
    // the row shows; showsLoadingRow() does.
    return m_loadingText->text();
}

std::vector<TranscriptRow*> MenuBarView::transcriptRows() const
{
    // Reads the layout and not m_rows, because the map is sorted by id while the layout has the
    // order on screen. The closing stretch has no widget, so its null pointer fails the cast and
    // is skipped.
    std::vector<TranscriptRow*> rows;
    for (int index = 0; index < m_rowsLayout->count(); ++index) {
        if (auto* row = qobject_cast<TranscriptRow*>(m_rowsLayout->itemAt(index)->widget()))
            rows.push_back(row);
    }
    return rows;
}

bool MenuBarView::showsPermissionRow() const
{
    // isHidden() tells whether the row itself was hidden, so the answer also holds while the
    // popover is closed. isVisible() would be false then for every row.
    return !m_permissionRow->parentWidget()->isHidden();
}

bool MenuBarView::showsLoadingRow() const
{
    return !m_loadingRow->parentWidget()->isHidden();
}

bool MenuBarView::showsLevelMeter() const
{
    return !m_levelMeter->isHidden();
}

bool MenuBarView::showsEmptyState() const
{
    return m_recentContent->currentIndex() == 0;
}

bool MenuBarView::isPulsing() const
{
    return m_pulse.state() == QAbstractAnimation::Running;
}

} // namespace tessivar
