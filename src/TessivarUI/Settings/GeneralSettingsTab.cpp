/*
 * Builds the General page section by section and keeps its controls in step with the application
 * state. The section methods create the widgets and connect the user's actions, which write to the
 * state or call the engine, the updates and the settings links. Changes come back the other way:
 * observe subscribes to the published values, and the show methods put them on the widgets. All
 * sections must therefore exist before observe runs, since its callbacks use their widgets.
 */
#include "TessivarUI/Settings/GeneralSettingsTab.h"

#include "TessivarUI/Components/Card.h"
#include "TessivarUI/Components/FormRow.h"
#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/ShortcutText.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/Typography.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Settings/SettingsTabHeader.h"
#include "TessivarUI/Settings/SettingsTabPage.h"
#include "TessivarUI/Settings/SettingsTexts.h"

#include <QBoxLayout>
#include <QCoroTask>

namespace tessivar {
namespace {

constexpr double smallControlSize = 11;
constexpr int autoStopPickerWidth = 80;

TextLabel* caption(std::string_view text)
{
    return new TextLabel(text, textStyleFont(TextStyle::caption), Tone::secondary);
}

// The words are passed through productText here, before the label gets them, while caption hands
// its text to TextLabel unconverted.
WrappedText* wrappedCaption(std::string_view text)
{
    auto* label = new WrappedText(textStyleFont(TextStyle::caption), Tone::secondary);
    label->setText(productText(text).toStdString());
    return label;
}

SecondaryButton* smallButton(std::string_view text)
{
    return new SecondaryButton(text, SecondaryButton::bordered(smallControlSize));
}

// A row whose content is laid out by its caller, with a form row's margins.
QWidget* plainRow(QLayout* content)
{
    auto* row = new QWidget;
    content->setContentsMargins(0, formRowVerticalMargin, 0, formRowVerticalMargin);
    row->setLayout(content);
    return row;
}

// A switch that writes the user's changes to the setting and shows the
// setting's value however it changes.
Switch* settingSwitch(Published<bool>& setting, std::vector<Subscription>& subscriptions)
{
    auto* toggle = new Switch;
    subscriptions.push_back(setting.subscribe([toggle](bool value) { toggle->showValue(value); }));
    // The setting is captured by reference, so it must outlive the switch. The switch is also the
    // connection's context, so the connection ends with it. The subscription above holds the bare
    // pointer to the switch and must not be called after the switch is gone.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [&setting](bool on) { setting = on; });
    return toggle;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(AppState& appState, SettingsViewModel& settingsViewModel,
    EngineCoordinatorViewModel& engineCoordinator, PermissionManager& permissionManager, Services services,
    QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_settingsViewModel(settingsViewModel)
    , m_engineCoordinator(engineCoordinator)
    , m_permissionManager(permissionManager)
    , m_services(std::move(services))
{
    auto* page = new SettingsTabPage("General", "Configure your dictation preferences");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    GroupedForm* form = page->form();
    // The calls in the braces run from left to right, which is also the order of the sections on
    // the page. Each method returns a FormSection as a plain QWidget, which is what makes the cast
    // valid; a new section method has to do the same.
    for (QWidget* section : { speechEngineSection(), audioInputSection(), languageSection(), shortcutSection(),
             behaviorSection(), statisticsSection(), updatesSection() })
        form->addSection(static_cast<FormSection*>(section));
    observe();
}

QWidget* GeneralSettingsTab::speechEngineSection()
{
    auto* section = new FormSection("Speech Engine");
    section->addRow(modelRow());
    // The strip sits in a row widget of its own, so that hiding m_errorRow takes the margins away
    // together with the strip and leaves no gap.
    m_errorRow = new QWidget;
    auto* stripLayout = new QVBoxLayout(m_errorRow);
    stripLayout->setContentsMargins(0, formRowVerticalMargin, 0, formRowVerticalMargin);
    stripLayout->addWidget(errorStrip());
    section->addRow(m_errorRow);
    return section;
}

// The dot and the word start in orange and the word starts empty; showModelReadiness gives them
// their content.
QWidget* GeneralSettingsTab::modelRow()
{
    auto* line = new QHBoxLayout;
    auto* identity = new QVBoxLayout;
    identity->setSpacing(4);
    auto* name = new QHBoxLayout;
    name->setSpacing(6);
    name->addWidget(new SymbolLabel("waveform.badge.mic", 13, Tone::brand));
    name->addWidget(new TextLabel("NVIDIA Parakeet V3", textStyleFont(TextStyle::headline), Tone::primary));
    name->addStretch();
    identity->addLayout(name);
    identity->addWidget(caption("High-performance multilingual speech recognition"));
    line->addLayout(identity, 1);
    auto* status = new QVBoxLayout;
    status->setSpacing(2);
    auto* readiness = new QHBoxLayout;
    readiness->setSpacing(4);
    readiness->addStretch();
    m_statusDot = new SymbolLabel("circle.fill", 8, Tone::orange);
    m_statusWord = new TextLabel(systemFont(11, FontWeight::semibold), Tone::orange);
    readiness->addWidget(m_statusDot);
    readiness->addWidget(m_statusWord);
    status->addLayout(readiness);
    status->addWidget(caption("Private and local"), 0, Qt::AlignRight);
    line->addLayout(status);
    auto* row = plainRow(line);
    // These are the widget's margins, and they add to those plainRow gave the layout. The model
    // row thus gets 4 more above and below than other plain rows.
    row->setContentsMargins(0, 4, 0, 4);
    return row;
}

// The download button belongs to the strip, so it can be seen only while an engine error is shown.
// Its outcome is not handled here but arrives through the values that observe follows.
QWidget* GeneralSettingsTab::errorStrip()
{
    m_errorStrip = new Card({ Tone::orange, 0.1, 4, false });
    auto* line = new QHBoxLayout(m_errorStrip);
    line->setContentsMargins(8, 4, 8, 4);
    line->addWidget(new SymbolLabel("exclamationmark.triangle.fill", smallControlSize, Tone::orange), 0, Qt::AlignTop);
    m_errorText = new WrappedText(textStyleFont(TextStyle::caption), Tone::orange);
    line->addWidget(m_errorText, 1);
    m_downloadModel = smallButton("Download model");
    line->addWidget(m_downloadModel, 0, Qt::AlignVCenter);
    connect(m_downloadModel, &QPushButton::clicked, this, [this] { downloadModel(); });
    return m_errorStrip;
}

QWidget* GeneralSettingsTab::audioInputSection()
{
    auto* section = new FormSection("Audio Input");
    auto* row = new FormRow("Microphone", "mic");
    m_soundSettings = smallButton("Open Sound Settings");
    row->setAccessory(m_soundSettings);
    row->addBelow(wrappedCaption("The app uses your macOS system default input device. Change it in Sound Settings."));
    // The tab has no device list of its own: the button only opens the sound pane through the
    // settings links.
    connect(m_soundSettings, &QPushButton::clicked, this,
        [this] { m_services.settingsLinks.open(platform::SettingsPane::sound); });
    section->addRow(row);
    return section;
}

// This row is information only. It reads no setting and writes none, so nothing in observe
// concerns it.
QWidget* GeneralSettingsTab::languageSection()
{
    auto* section = new FormSection("Language");
    auto* row = new FormRow("Language detection", "globe");
    row->setAccessory(new TextLabel("Auto-detect", textStyleFont(TextStyle::headline), Tone::primary));
    row->setCaption("Automatically detects among 25 European languages");
    section->addRow(row);
    return section;
}

QWidget* GeneralSettingsTab::shortcutSection()
{
    auto* section = new FormSection("Keyboard shortcut");
    auto* row = new FormRow("Toggle transcription");
    auto* keyCap = new Card({ Tone::gray, 0.15, 6, false });
    auto* keys = new QHBoxLayout(keyCap);
    keys->setContentsMargins(8, 4, 8, 4);
    // The keys the shortcut asks for first, written as this desktop names them.
    const std::string keyText = withShortcutKeys("⌥Space", std::nullopt);
    auto* keyLabel = new TextLabel(monospacedFont(13), Tone::primary);
    // withShortcutKeys has already put the keys into their final form, so the label takes them
    // verbatim. The card gets the same text as its accessible name.
    keyLabel->setVerbatimText(keyText);
    keys->addWidget(keyLabel);
    keyCap->setAccessibleName(QString::fromStdString(keyText));
    row->setAccessory(keyCap);
    row->setCaption("Press Option+Space to start or stop transcription");
    section->addRow(row);
    return section;
}

// Launch at login and audio cues each mirror one setting and use settingSwitch. Auto-paste also
// depends on the accessibility permission, so it is wired by hand and shown by showAutoPaste.
QWidget* GeneralSettingsTab::behaviorSection()
{
    auto* section = new FormSection("Behavior");
    auto* launch = new FormRow("Launch at login", "power");
    m_launchAtLogin = settingSwitch(m_appState.launchAtLogin, m_subscriptions);
    launch->setAccessory(m_launchAtLogin);
    section->addRow(launch);

    auto* autoPaste = new FormRow("Auto-paste transcripts", "doc.on.clipboard");
    m_autoPaste = new Switch;
    autoPaste->setAccessory(m_autoPaste);
    // The notice lives in the auto-paste row, below the switch it explains, and takes part in the
    // layout only while it is visible.
    autoPaste->addBelow(accessibilityNotice());
    connect(m_autoPaste, &QAbstractButton::toggled, this, [this](bool on) {
        // Without accessibility the setting is kept as it is.
        if (m_permissionManager.hasAccessibilityPermission())
            m_appState.autoPasteEnabled = on;
    });
    section->addRow(autoPaste);

    auto* autoStop = new FormRow("Auto-stop timeout", "timer");
    m_autoStop = new MenuPicker(autoStopChoices());
    m_autoStop->setMinimumWidth(autoStopPickerWidth);
    autoStop->setAccessory(m_autoStop);
    autoStop->setCaption("Transcription will stop when no speech detected for this period of time");
    // A pick is written straight to the state, in seconds. The subscription in observe brings the
    // value back to the picker, so a change made elsewhere shows here too.
    connect(
        m_autoStop, &MenuPicker::picked, this, [this](double seconds) { m_appState.silenceTimeoutSeconds = seconds; });
    section->addRow(autoStop);

    auto* cues = new FormRow("Audio Cues", "speaker.wave.2");
    m_audioCues = settingSwitch(m_appState.soundFeedbackEnabled, m_subscriptions);
    cues->setAccessory(m_audioCues);
    cues->setCaption("Play sounds when recording starts, stops, or finishes");
    section->addRow(cues);
    return section;
}

QWidget* GeneralSettingsTab::accessibilityNotice()
{
    m_accessibilityNotice = new QWidget;
    auto* line = new QHBoxLayout(m_accessibilityNotice);
    line->setContentsMargins(0, 2, 0, 0);
    line->setSpacing(6);
    line->addWidget(new SymbolLabel("info.circle.fill", 13, Tone::brand), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new TextLabel("Accessibility permission required", systemFont(11, FontWeight::semibold), Tone::primary));
    texts->addWidget(caption("Enable accessibility permission to allow auto-pasting"));
    line->addLayout(texts, 1);
    // Starts hidden, so that it appears only when showAutoPaste finds it is needed.
    m_accessibilityNotice->hide();
    return m_accessibilityNotice;
}

QWidget* GeneralSettingsTab::statisticsSection()
{
    auto* section = new FormSection("Statistics");
    auto* row = new FormRow("Average dictation speed", "chart.line.uptrend.xyaxis");
    m_speed = new TextLabel(textStyleFont(TextStyle::headline), Tone::brand);
    row->setAccessory(m_speed);
    // Created empty because its words depend on the speed and the number of transcripts; showSpeed
    // fills or hides it.
    m_speedCaption = caption({});
    row->addBelow(m_speedCaption);
    section->addRow(row);
    return section;
}

QWidget* GeneralSettingsTab::updatesSection()
{
    auto* section = new FormSection("Updates");
    auto* line = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_version = new TextLabel(textStyleFont(TextStyle::headline), Tone::primary);
    // Set once when the tab is built, from the updates service's current version. No subscription
    // refreshes it.
    m_version->setVerbatimText(versionHeadline(m_services.updates.currentVersion));
    texts->addWidget(m_version);
    texts->addWidget(caption("Check for updates automatically on launch"));
    line->addLayout(texts, 1);
    m_checkForUpdates = smallButton("Check for Updates");
    line->addWidget(m_checkForUpdates, 0, Qt::AlignVCenter);
    connect(m_checkForUpdates, &QPushButton::clicked, this, [this] { m_services.updates.checkForUpdates(); });
    section->addRow(plainRow(line));
    return section;
}

void GeneralSettingsTab::observe()
{
    m_subscriptions.push_back(
        m_settingsViewModel.isModelsReady.subscribe([this](bool ready) { showModelReadiness(ready); }));
    m_subscriptions.push_back(m_settingsViewModel.engineError.subscribe(
        [this](const std::optional<std::string>& error) { showEngineError(error); }));
    // Each value arrives before it is stored: the other one is read as it stands.
    m_subscriptions.push_back(m_permissionManager.accessibilityStatus.subscribe([this](PermissionStatus status) {
        // The new status is compared directly, because asking hasAccessibilityPermission() inside
        // this callback could still give the old answer. The same holds the other way round below:
        // when auto-paste goes from off to on, enabled is already true while get() would still say
        // false.
        showAutoPaste(status == PermissionStatus::authorized, m_appState.autoPasteEnabled.get());
    }));
    m_subscriptions.push_back(m_appState.autoPasteEnabled.subscribe(
        [this](bool enabled) { showAutoPaste(m_permissionManager.hasAccessibilityPermission(), enabled); }));
    m_subscriptions.push_back(
        m_appState.silenceTimeoutSeconds.subscribe([this](double seconds) { m_autoStop->showValue(seconds); }));
    // The speed comes from the state and the caption also needs the count of valid transcripts, so
    // a change in either one redraws both texts.
    m_subscriptions.push_back(m_appState.recentTranscripts.observe([this](const auto&) { showSpeed(); }));
    m_subscriptions.push_back(m_settingsViewModel.validTranscriptsCount.observe([this](int) { showSpeed(); }));
    // The button is disabled while a check runs, so a second click cannot ask for another one
    // before the first has ended.
    m_subscriptions.push_back(m_services.updates.isCheckingForUpdates.subscribe(
        [this](bool checking) { m_checkForUpdates->setEnabled(!checking); }));
    // Fills the speed once at the start, without waiting for a transcript to arrive.
    showSpeed();
}

void GeneralSettingsTab::showModelReadiness(bool ready)
{
    const Tone tone = ready ? Tone::green : Tone::orange;
    m_statusDot->setTone(tone);
    m_statusWord->setTone(tone);
    m_statusWord->setProductText(modelStatusWord(ready));
}

// No error clears the text and hides the whole row. An error that is present but empty still shows
// the row, since visibility depends on the value being there and not on its words.
void GeneralSettingsTab::showEngineError(const std::optional<std::string>& error)
{
    m_errorText->setText(error.value_or(std::string()));
    m_errorRow->setVisible(error.has_value());
}

// Both the setting and the permission are needed to decide what is shown, so the two subscriptions
// meet here. Without the permission the switch is disabled, but the stored setting is left alone
// and can show again once access is granted.
void GeneralSettingsTab::showAutoPaste(bool hasAccessibility, bool enabled)
{
    m_autoPaste->showValue(autoPasteShownOn(hasAccessibility, enabled));
    m_autoPaste->setEnabled(hasAccessibility);
    // The namespace has to be written out: inside the class, the member showsAccessibilityNotice()
    // hides the free function of the same name.
    m_accessibilityNotice->setVisible(tessivar::showsAccessibilityNotice(hasAccessibility, enabled));
}

// Only queues the work and returns, so the labels still hold the old texts right after the call.
// Several calls queue several runs, and each one reads the values current at that time. Runs still
// waiting when the tab is destroyed are dropped, because the tab is their context object.
void GeneralSettingsTab::showSpeed()
{
    // The speed is read after the list has landed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int wordsPerMinute = m_appState.averageWPM();
            m_speed->setProductText(dictationSpeedText(wordsPerMinute));
            // Below 1 there is no speed to show: 0 gives small secondary text in place of a
            // figure, while 1 and more use the headline font in the brand tone.
            m_speed->setFont(
                wordsPerMinute < 1 ? textStyleFont(TextStyle::caption) : textStyleFont(TextStyle::headline));
            m_speed->setTone(wordsPerMinute < 1 ? Tone::secondary : Tone::brand);
            const auto speedCaption
                = dictationSpeedCaption(wordsPerMinute, m_settingsViewModel.validTranscriptsCount.get());
            m_speedCaption->setProductText(speedCaption.value_or(std::string()));
            // Without a caption the label is hidden rather than left empty, so it takes no line in
            // the row.
            m_speedCaption->setVisible(speedCaption.has_value());
        },
        Qt::QueuedConnection);
}

// The engine is passed as a parameter and not captured. The lambda is a temporary that ends with
// this statement, while the coroutine may still be waiting; its parameters live in its own frame,
// captures would not. The coroutine never touches the tab, so closing the tab during a load is no
// problem for it, but the engine has to outlive the load.
void GeneralSettingsTab::downloadModel()
{
    // The engine loads once however often it is asked; the outcome comes back
    // through the settings model.
    [](EngineCoordinatorViewModel& engine) -> QCoro::Task<void> {
        // The task is kept in a local variable, so it lives in the coroutine's frame until the
        // wait is over.
        auto loading = engine.preInitializeAllModels();
        co_await loading;
    }(m_engineCoordinator);
}

QString GeneralSettingsTab::modelStatusText() const
{
    return m_statusWord->text();
}

// Asks whether the row itself was hidden, not whether it is on screen. isVisible() would also be
// false whenever the tab or its window is not shown.
bool GeneralSettingsTab::showsErrorStrip() const
{
    return !m_errorRow->isHidden();
}

QString GeneralSettingsTab::errorText() const
{
    return m_errorText->text();
}

bool GeneralSettingsTab::showsAccessibilityNotice() const
{
    return !m_accessibilityNotice->isHidden();
}

QString GeneralSettingsTab::speedText() const
{
    return m_speed->text();
}

// A hidden caption counts as no caption, so the result is empty whatever text the label holds. As
// showSpeed works through the event loop, a caller has to let events run before it sees a new
// value.
QString GeneralSettingsTab::speedCaption() const
{
    return m_speedCaption->isHidden() ? QString() : m_speedCaption->text();
}

QString GeneralSettingsTab::versionText() const
{
    return m_version->text();
}

} // namespace tessivar
