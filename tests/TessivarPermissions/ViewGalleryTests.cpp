// Every page and state of the popover and the onboarding window, drawn in the
// light and the dark appearance at 1x and 2x on the test desktop's X server.
// Each drawing is checked for texts that do not fit, and written as a PNG to
// TESSIVAR_GALLERY_DIR when it is set (to a temporary folder otherwise), for
// a developer to look at.
#include "Platform/Base/URLError.h"
#include "Support/DesktopFakes.h"
#include "Support/PersonasFixture.h"
#include "Support/TemporaryDirectory.h"
#include "Support/ViewFixture.h"
#include "Support/ViewGallery.h"
#include "Support/ViewInspection.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarPermissions/AccessibilityPermissionCard.h"
#include "TessivarPermissions/MicrophonePermissionCard.h"
#include "TessivarPermissions/NotificationPermissionCard.h"
#include "TessivarPermissions/OnboardingView.h"
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/DisclosureGroup.h"
#include "TessivarUI/Components/Palette.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Personas/AIProviderSection.h"
#include "TessivarUI/Personas/AppRulePickerView.h"
#include "TessivarUI/Personas/AppSelectorView.h"
#include "TessivarUI/Personas/AppSpecificPersonasSection.h"
#include "TessivarUI/Personas/EmojiChooser.h"
#include "TessivarUI/Personas/EmojiWell.h"
#include "TessivarUI/Personas/EnablePersonasSection.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"
#include "TessivarUI/Personas/OpenRouterModelPickerView.h"
#include "TessivarUI/Personas/PersonaEditorSheet.h"
#include "TessivarUI/Personas/PersonaListSection.h"
#include "TessivarUI/Personas/PersonaRow.h"
#include "TessivarUI/Personas/PersonasTab.h"
#include "TessivarUI/Popover/MenuBarView.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::ViewFixture;

using testing_support::GalleryTest;

// Moves the focus with Tab, as a user would, until the control has it: its ring shows.
void tabTo(QWidget& window, QWidget* control)
{
    // Qt keeps a focus widget only for the active window, so the window is made active before the
    // first key.
    QApplication::setActiveWindow(&window);
    int presses = 0;
    // Tab is sent at least once, even if the control already has the focus, so that the focus
    // arrives by keyboard. Each press goes to the widget that has the focus now, or to the window
    // when none has. Thirty presses without reaching the control end the loop.
    do
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    while (++presses < 30 && QApplication::focusWidget() != control);
    // A failed assertion leaves this helper only; the calling shot carries on and is still
    // photographed, with the failure recorded.
    ASSERT_EQ(QApplication::focusWidget(), control);
    ViewFixture::settle();
    EXPECT_TRUE(tessivar::showsFocusRing(*control)) << control->accessibleName().toStdString();
}

// The time is counted back from now, so an item made with 14min is fourteen minutes old whenever
// the gallery runs. Without an original and a persona the item stands for a plain transcript that
// no persona rewrote.
tessivar::TranscriptItem item(std::string text, std::chrono::minutes age,
    std::optional<std::string> original = std::nullopt, std::optional<std::string> persona = std::nullopt)
{
    return { std::move(text), std::move(original), std::move(persona), std::chrono::system_clock::now() - age, 12.0 };
}

// The hub's answer on a machine that may not fetch the model, with its address and revision.
platform::URLError hubRefusal()
{
    // Used in two ways: the popover shows its what() text as an engine error, and the onboarding
    // gets it as the exception of a failed download. The long unbroken address makes it a hard
    // text to fit.
    return platform::URLError::badStatus("https://huggingface.co/csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8/"
                                         "resolve/2bda32ec70b097a55adaa07d9a7173915b43cc78/tokens.txt",
        403);
}

// One picture of the popover. The arrange step runs before the view exists and sets the state it
// is built from; the touch step runs once the view is shown and has settled, for focus, hover and
// changes that arrive while it is open.
struct PopoverShot {
    const char* name;
    std::function<void(ViewFixture&)> arrange;
    std::function<void(tessivar::MenuBarView&, ViewFixture&)> touch = nullptr;
};

// The base for the shots in which nothing stands in the way of recording: the microphone is
// granted and the models are loaded. It leaves the list of transcripts alone.
void ready(ViewFixture& fixture)
{
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.engine->isModelsReady = true;
}

void withTranscripts(ViewFixture& fixture)
{
    ready(fixture);
    // Newest first, each item trying a different layout: one with an original and a persona, a
    // short one, one long enough to wrap, and one with a line break. The ages cross units as well:
    // 63min is just over an hour, and 60 * 26min is 26 hours, more than a day.
    fixture.appState->recentTranscripts = std::vector<tessivar::TranscriptItem> {
        item("Let's move the design review to Thursday afternoon and invite the whole team.", 2min,
            "lets move the uh design review to thursday afternoon and invite the whole team", "professional"),
        item("Buy oat milk, coffee beans and a birthday card for Sam.", 14min),
        item("The quarterly numbers look better than expected, mostly because the new pricing took effect in "
             "March and churn dropped by almost a third compared with last year.",
            63min),
        item("Short note.\nWith a second line.", 60 * 26min),
    };
}

TEST_F(GalleryTest, Popover)
{
    const std::vector<PopoverShot> shots {
        { "popover-empty", ready },
        { "popover-permissions-needed",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::denied;
            } },
        { "popover-loading-models",
            [](ViewFixture& fixture) {
                // The microphone is granted but the models are not marked ready and no error is
                // set, which leaves loading as the only thing to report.
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
            } },
        { "popover-model-error",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
                // Only the error text is set here. The next shot adds a modelFailure with its
                // kind, so the two pictures show the popover with and without a known cause.
                fixture.engine->engineError = std::string("Model download failed: the hub is unreachable");
            } },
        { "popover-model-refused",
            [](ViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
                const std::string detail = std::string("Model download failed: ") + hubRefusal().what();
                // The failure and the engine error carry the same detail, so the view is not given
                // two stories about one download.
                fixture.engine->modelFailure
                    = tessivar::ModelSetupFailure { tessivar::ModelSetupFailure::Kind::hubRefused, detail };
                fixture.engine->engineError = detail;
            } },
        { "popover-recording",
            [](ViewFixture& fixture) {
                ready(fixture);
                fixture.engine->isRecording = true;
                // A fixed level in place of a live microphone, so the meter is drawn the same in
                // each run.
                fixture.engine->audioLevel = 0.62F;
            } },
        { "popover-processing",
            [](ViewFixture& fixture) {
                withTranscripts(fixture);
                fixture.appState->isProcessing = true;
                fixture.appState->status = tessivar::AppStatus::processing;
            } },
        { "popover-transcripts", withTranscripts },
        { "popover-record-button-focused", ready,
            [](tessivar::MenuBarView& view, ViewFixture&) { tabTo(view, view.recordButton()); } },
        { "popover-transcript-focused", withTranscripts,
            [](tessivar::MenuBarView& view, ViewFixture&) { tabTo(view, view.transcriptRows().at(1)->rowSurface()); } },
        { "popover-transcript-arrives", ready,
            [](tessivar::MenuBarView&, ViewFixture& fixture) {
                // The list changes while the popover is open.
                fixture.appState->recentTranscripts = std::vector { item(
                    "Had he married a more amiable woman, he might have been made still more respectable than he "
                    "was, and might even have been made amiable himself.",
                    0min) };
                // The change comes after the view was built, so events have to be handled before
                // the picture or the old, empty list could be photographed.
                ViewFixture::settle();
            } },
        { "popover-transcripts-hovered-expanded", withTranscripts,
            [](tessivar::MenuBarView& view, ViewFixture&) {
                auto rows = view.transcriptRows();
                // Row 0 is the item that has an original text and a persona, so it is the one with
                // something more to show when expanded. Row 1 is hovered, which puts both states
                // in one picture.
                rows.at(0)->toggleExpanded();
                rows.at(1)->setHovered(true);
            } },
    };
    for (const PopoverShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // A new fixture for each shot, so no permission, error or transcript is left over from the
        // one before.
        ViewFixture fixture;
        shot.arrange(fixture);
        tessivar::MenuBarView view(*fixture.appState, *fixture.engine, fixture.permissions,
            { fixture.pasteboard, fixture.clock, [] { return std::chrono::system_clock::now(); }, [] {},
                [] { return std::optional<platform::KeyCombination>(); } });
        view.show();
        // The status is read asynchronously after the view is shown, and nothing here calls
        // checkPermissions. Each arrangement above sets the microphone to granted or denied, so
        // the status is bound to leave notDetermined once it has been read; a shot with an
        // undetermined microphone would need another condition.
        ViewFixture::settleUntil(
            [&] { return fixture.permissions.microphoneStatus.get() != tessivar::PermissionStatus::notDetermined; });
        ViewFixture::settle();
        // An empty std::function throws when called, and most shots have no touch step.
        if (shot.touch)
            shot.touch(view, fixture);
        photograph(view, shot.name);
    }
}

// One picture of the onboarding. The drive step has no default and is called without a test, so a
// shot that stays on the first page passes a lambda that does nothing.
struct OnboardingShot {
    const char* name;
    std::function<void(ViewFixture&)> arrange;
    std::function<void(tessivar::OnboardingView&, ViewFixture&)> drive;
};

void press(QAbstractButton* button)
{
    // QAbstractButton::click does nothing on a disabled button but does work on a hidden one. Both
    // are checked first, so a shot cannot go on from a page the user could not have left this way.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    button->click();
    ViewFixture::settle();
}

// Counts presses, not pages. With the models ready the download page is passed over, so four
// presses end on page 5 instead of page 4.
void nextTimes(tessivar::OnboardingView& view, int times)
{
    for (int time = 0; time < times; ++time)
        press((view.nextButton()));
}

TEST_F(GalleryTest, Onboarding)
{
    // The state of a new user: the download is held so that it neither finishes nor fails, no
    // permission has been decided, and a request for the microphone or for notifications would be
    // turned down.
    auto holdDownload = [](ViewFixture& fixture) {
        fixture.models.holdDownloads = true;
        fixture.microphonePermission->permission = platform::RecordPermission::undetermined;
        fixture.microphonePermission->answer = false;
        fixture.accessibility.trusted = false;
        fixture.postedNotifications->status = platform::NotificationAuthorization::notDetermined;
        fixture.postedNotifications->grantsOnRequest = false;
    };
    // The files are already present, so the flow can report the download as complete. The
    // notifications are not touched and keep the fixture's defaults.
    auto granted = [](ViewFixture& fixture) {
        fixture.models.filesPresent = true;
        fixture.microphonePermission->permission = platform::RecordPermission::granted;
        fixture.accessibility.trusted = true;
    };
    // The digit in each name is the page in the picture, counted from 0 for the welcome page to 5
    // for the completion page.
    const std::vector<OnboardingShot> shots {
        { "onboarding-0-welcome", holdDownload, [](auto&, auto&) {} },
        { "onboarding-1-microphone", holdDownload, [](auto& view, auto&) { nextTimes(view, 1); } },
        { "onboarding-1-microphone-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 1);
                // The request is pressed on the page itself, after one Next; the arrangement has a
                // refusal waiting as the answer.
                press((view.microphoneCard()->requestButton()));
            } },
        { "onboarding-1-microphone-focused", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 1);
                tabTo(view, view.microphoneCard()->requestButton());
            } },
        { "onboarding-1-microphone-granted", granted, [](auto& view, auto&) { nextTimes(view, 1); } },
        { "onboarding-2-accessibility", holdDownload, [](auto& view, auto&) { nextTimes(view, 2); } },
        { "onboarding-2-accessibility-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 2);
                press((view.accessibilityCard()->requestButton()));
            } },
        { "onboarding-2-accessibility-skip-focused", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 2);
                tabTo(view, view.accessibilityCard()->skipButton());
            } },
        { "onboarding-2-accessibility-granted", granted, [](auto& view, auto&) { nextTimes(view, 2); } },
        { "onboarding-3-notifications", holdDownload, [](auto& view, auto&) { nextTimes(view, 3); } },
        { "onboarding-3-notifications-requesting", holdDownload,
            [](auto& view, auto&) {
                nextTimes(view, 3);
                press((view.notificationCard()->requestButton()));
            } },
        { "onboarding-3-notifications-granted", granted, [](auto& view, auto&) { nextTimes(view, 3); } },
        { "onboarding-4-downloading", holdDownload, [](auto& view, auto&) { nextTimes(view, 4); } },
        { "onboarding-4-failed", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto& fixture) {
                // The failure is awaited before leaving the welcome page, so the download page is
                // opened with the error already known and is not caught halfway.
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                (void)fixture;
            } },
        { "onboarding-4-failed-refused",
            [](ViewFixture& fixture) {
                fixture.models.downloadFails = true;
                // downloadFails decides that the download fails, and downloadError which exception
                // it fails with. Here it is the hub's 403, wrapped so the fake can hand on an
                // exception of this type.
                fixture.models.downloadError = std::make_exception_ptr(hubRefusal());
            },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
            } },
        { "onboarding-4-failed-offline",
            [](ViewFixture& fixture) {
                fixture.models.downloadFails = true;
                // The same path as the refusal but with another kind of URLError, a host that
                // cannot be found, so the page can be compared for the two causes.
                fixture.models.downloadError
                    = std::make_exception_ptr(platform::URLError(platform::URLError::Kind::cannotFindHost,
                        "https://huggingface.co/api/models/Quenlith/x/tree/main"));
            },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
            } },
        { "onboarding-4-folder-unusable", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto&) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                // Awaited to its end, so the picture shows the outcome of choosing the folder.
                // downloadFails is still set from the arrangement.
                QCoro::waitFor(view.installModelsFrom("/home/someone/Downloads/parakeet-tdt-0.6b-v3"));
            } },
        { "onboarding-4-copying-folder", [](ViewFixture& fixture) { fixture.models.downloadFails = true; },
            [](auto& view, auto& fixture) {
                ViewFixture::settleUntil([&] { return view.flow().downloadError().has_value(); });
                nextTimes(view, 4);
                // Set only now because the first download has to fail, not hang, for the page to
                // get into the state from which a folder is chosen.
                fixture.models.holdDownloads = true;
                // Not awaited, unlike in the shot before: the copy is held and waiting for it
                // would not end. The next line waits for the fake to count one copy instead, which
                // shows that it has begun.
                view.installModelsFrom("/home/someone/Downloads/parakeet-tdt-0.6b-v3");
                ViewFixture::settleUntil([&] { return fixture.models.folderCopies == 1; });
            } },
        { "onboarding-4-ready", granted,
            [](auto& view, auto&) {
                // Completion must be known before the presses. Four of them then lead over pages
                // 1, 2 and 3 to page 5, and the one press on Back returns to page 4, the ready
                // page that Next does not stop at.
                ViewFixture::settleUntil([&] { return view.flow().isModelDownloadComplete(); });
                nextTimes(view, 4);
                press(view.previousButton());
            } },
        { "onboarding-5-completion", granted,
            [](auto& view, auto&) {
                // The same four presses as above without the step back, so the picture is of page
                // 5. If the download were not yet complete they would end on page 4.
                ViewFixture::settleUntil([&] { return view.flow().isModelDownloadComplete(); });
                nextTimes(view, 4);
            } },
    };
    for (const OnboardingShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ViewFixture fixture;
        shot.arrange(fixture);
        // The view is given references to parts of the fixture, so the fixture is declared first
        // and outlives it. Nothing happens on completion, and no key combination is reported.
        tessivar::OnboardingView view(fixture.permissions, *fixture.engine, *fixture.appState, [] {},
            { fixture.notifications, fixture.clock, [] { return std::optional<platform::KeyCombination>(); } });
        // The shell reads the permissions before it opens the window.
        QCoro::waitFor(fixture.permissions.checkPermissions());
        view.show();
        ViewFixture::settle();
        shot.drive(view, fixture);
        photograph(view, shot.name);
    }
}

// The app rules' section and sheets and the model views, with long names and
// empty lists, on a catalogue the test hands in.
std::vector<tessivar::OpenRouterModel> galleryCatalogue(int count)
{
    // Builds the models from their number alone, so a shot can choose one by an id it knows
    // beforehand. A count of 0 gives the empty list.
    std::vector<tessivar::OpenRouterModel> models;
    for (int number = 0; number < count; ++number) {
        tessivar::OpenRouterModel model;
        // Numbers 0, 3, 6 and so on are free, with both prices "0"; the others have a price for
        // the prompt and a higher one for the completion.
        const bool free = number % 3 == 0;
        // Odd numbers go to one provider and even ones to the other, which gives ids such as
        // "anthropic/0" and "meta-llama/1". The shots below select these two by name.
        model.id = (number % 2 ? "meta-llama/" : "anthropic/") + std::to_string(number);
        // Number 1 alone has the long name, so selecting "meta-llama/1" also tests how a long name
        // is cut or wrapped.
        model.name = number == 1
            ? "An Extraordinarily Long Model Name That Goes On: Instruct Edition With Vision (beta)"
            : "Model " + std::to_string(number);
        // Doubles with each number and starts again after eight: number 0 has 4096, number 3 has
        // 32768, number 7 has 524288, and number 8 has 4096 again.
        model.contextLength = 4096 << (number % 8);
        model.pricing.prompt = free ? "0" : "0.000003";
        model.pricing.completion = free ? "0" : "0.000015";
        models.push_back(model);
    }
    return models;
}

// A fixture with a model cache that is answered from a member in place of the network. The
// fetching lambda holds this, so the fixture must stay where it was built.
struct ModelViewsFixture : ViewFixture {
    std::vector<tessivar::OpenRouterModel> answer = galleryCatalogue(30);
    // The list is looked up when a refresh runs, not when the cache is built, so a test can
    // replace answer first and then refresh.
    tessivar::OpenRouterModelCache cache { defaults, [this]() -> QCoro::Task<std::vector<tessivar::OpenRouterModel>> {
                                              // A copy is handed out, so answer stays as it is for
                                              // another refresh.
                                              auto catalogue = answer;
                                              co_return catalogue;
                                          } };
};

QImage squareIcon(QColor colour)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

std::string pngOf(const QImage& image)
{
    // The icon goes through the app's own conversion, so the rule holds bytes in the form the app
    // produces. They are copied by range because a PNG contains zero bytes. Without icon data the
    // result is an empty string.
    const auto png = tessivar::AppDetectionService::getIconData({ "icon", "icon", image });
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// Four rules for four kinds of row: an icon with a persona, a name too long for one line with
// "none" as its persona, a persona id that no shot adds, and an ordinary rule without an icon.
void seedRules(tessivar::AppState& appState)
{
    appState.useSmartAppDetection = true;
    appState.addAppRule({ "1", "org.xfce.mousepad", "Mousepad", pngOf(squareIcon(Qt::darkCyan)), "concise" });
    appState.addAppRule({ "2", "org.example.long",
        "A Very Long Application Name That Does Not Fit Into One Line Of The Section At All", std::nullopt, "none" });
    appState.addAppRule({ "3", "xterm", "XTerm", std::nullopt, "deleted-persona" });
    appState.addAppRule({ "4", "org.example.mail", "Mail", std::nullopt, "professional" });
}

TEST_F(GalleryTest, AppRulesAndModels)
{
    // The section needs something to call for each action; these do nothing because the pictures
    // never use its buttons.
    const tessivar::AppSpecificPersonasSection::Actions noActions { [] {}, [](tessivar::DetectedApp) {},
        [](tessivar::AppRule) {} };
    const std::vector<std::pair<const char*, std::function<void(tessivar::AppState&)>>> sections {
        { "app-rules-off", [](tessivar::AppState&) {} },
        { "app-rules-empty", [](tessivar::AppState& appState) { appState.useSmartAppDetection = true; } },
        { "app-rules-list", seedRules },
    };
    for (const auto& [name, arrange] : sections) {
        SCOPED_TRACE(name);
        ViewFixture fixture;
        arrange(*fixture.appState);
        tessivar::AppSpecificPersonasSection section(*fixture.appState, noActions);
        // The width is fixed first and the height follows: once the texts are laid out for 560
        // pixels, adjustSize fits the height to them. The other way round, wrapped lines could be
        // cut off.
        section.setFixedWidth(560);
        section.show();
        ViewFixture::settle();
        section.adjustSize();
        photograph(section, name);
    }
    {
        ViewFixture fixture;
        // Cut-off JSON in place of stored rules. It has to be in the defaults before an AppState
        // reads them, so a second AppState is built on the same defaults below; the fixture's own
        // already exists.
        fixture.defaults.values.insert_or_assign("appRules", platform::DefaultsData { "[{" });
        tessivar::AppState appState(fixture.defaults, fixture.loginItem);
        appState.useSmartAppDetection = true;
        tessivar::AppSpecificPersonasSection section(appState, noActions);
        section.setFixedWidth(560);
        section.show();
        ViewFixture::settle();
        section.adjustSize();
        photograph(section, "app-rules-unreadable");
    }
    for (const bool empty : { false, true }) {
        ViewFixture fixture;
        // Four of the five applications listed below have a rule from here. Files is the one
        // without, so the sheet is drawn with both kinds.
        seedRules(*fixture.appState);
        auto workspace = std::make_shared<testing_support::FakeWorkspace>();
        // Starts as an empty list, which is what the empty shot keeps; the other shot replaces it
        // with applications with and without an icon.
        workspace->running = std::vector<platform::RunningApplication> {};
        if (!empty)
            workspace->running = std::vector<platform::RunningApplication> {
                { "org.xfce.mousepad", "Mousepad", squareIcon(Qt::darkCyan), 1 },
                { "xterm", "XTerm", QImage(), 2 },
                { "org.example.long", "A Very Long Application Name That Does Not Fit Into One Line Of The Sheet",
                    squareIcon(Qt::darkMagenta), 3 },
                { "org.example.mail", "Mail", QImage(), 4 },
                { "org.example.files", "Files", squareIcon(Qt::darkYellow), 5 },
            };
        // The identifier and the number given here match none of the applications above, so none
        // of those is taken for Tessivar itself.
        tessivar::AppDetectionService detection(workspace, "com.tessivar.Tessivar", 99);
        tessivar::AppSelectorView selector(
            *fixture.appState, detection, [](tessivar::DetectedApp) {}, [] {});
        selector.show();
        ViewFixture::settle();
        selector.adjustSize();
        photograph(selector, empty ? "app-selector-empty" : "app-selector");
    }
    // The long variant stretches everything at once: the persona's name, its instruction and the
    // application's name, and it leaves out the icon. The short one uses the personas the app
    // state already has.
    for (const bool longNames : { false, true }) {
        ViewFixture fixture;
        if (longNames)
            fixture.appState->addPersona({ "custom", "My Own Persona With A Name Long Enough To Need Cutting Off",
                "Rewrite everything as a formal letter to the board, with a greeting, three short paragraphs that "
                "summarise the points made, and a closing line that thanks everyone for their time and patience.",
                std::nullopt, false });
        tessivar::DetectedApp app { "org.xfce.mousepad",
            longNames ? "An Application Whose Name Is Far Too Long For The Header Of The Sheet" : "Mousepad",
            longNames ? std::nullopt : std::optional<QImage>(squareIcon(Qt::darkCyan)) };
        tessivar::AppRulePickerView picker(app, *fixture.appState, [] {});
        picker.show();
        ViewFixture::settle();
        picker.adjustSize();
        photograph(picker, longNames ? "app-rule-picker-long" : "app-rule-picker");
    }
    for (const int count : { 30, 0 }) {
        ModelViewsFixture fixture;
        // Replaced before the refresh, since the refresh is what reads it. With 0 the cache has
        // been refreshed and is still empty.
        fixture.answer = galleryCatalogue(count);
        QCoro::waitFor(fixture.cache.refresh());
        // With 30 models this id is in the catalogue; with 0 it names a model the browser cannot
        // find.
        fixture.appState->selectedOpenRouterModelId = std::string("meta-llama/1");
        tessivar::OpenRouterModelBrowserView browser(*fixture.appState, fixture.cache, [] {});
        browser.show();
        ViewFixture::settle();
        photograph(browser, count ? "model-browser" : "model-browser-empty");
    }
    // Each arrangement puts the cache into one state before the picker is built: filled with a
    // priced, a free or no model chosen, marked as loading, holding an error, or never refreshed.
    const std::vector<std::pair<const char*, std::function<void(ModelViewsFixture&)>>> pickers {
        { "model-picker-chosen",
            [](ModelViewsFixture& fixture) {
                QCoro::waitFor(fixture.cache.refresh());
                // Number 1 has a price and the long name. The next shot takes number 0, which is
                // free, so the two show both forms of the price.
                fixture.appState->selectedOpenRouterModelId = std::string("meta-llama/1");
            } },
        { "model-picker-free",
            [](ModelViewsFixture& fixture) {
                QCoro::waitFor(fixture.cache.refresh());
                fixture.appState->selectedOpenRouterModelId = std::string("anthropic/0");
            } },
        { "model-picker-none-chosen", [](ModelViewsFixture& fixture) { QCoro::waitFor(fixture.cache.refresh()); } },
        { "model-picker-loading", [](ModelViewsFixture& fixture) { fixture.cache.isLoading = true; } },
        { "model-picker-error",
            [](ModelViewsFixture& fixture) {
                fixture.cache.lastError = std::string("Network error: the OpenRouter service could not be reached "
                                                      "(Couldn't connect to server)");
            } },
        { "model-picker-empty", [](ModelViewsFixture&) {} },
    };
    for (const auto& [name, arrange] : pickers) {
        SCOPED_TRACE(name);
        ModelViewsFixture fixture;
        arrange(fixture);
        tessivar::OpenRouterModelPickerView picker(*fixture.appState, fixture.cache);
        picker.setFixedWidth(440);
        picker.show();
        ViewFixture::settle();
        picker.adjustSize();
        photograph(picker, name);
    }
}

const std::string longName = "Extremely thorough technical writer for release notes and migration guides";
const std::string longInstruction
    = "Rewrite the transcript as a careful technical writer would: keep every number, name and command exactly as "
      "spoken, split run-on sentences, remove filler words, and end with a one-line summary of what changed.";

// Adds a persona with long texts, an ordinary one and one without an emoji. Shots below pick
// personas by their position, at(3) and at(4), so adding one in front of these or changing their
// order changes what those shots open.
void withManyPersonas(testing_support::PersonasFixture& fixture)
{
    fixture.appState->personasEnabled = true;
    fixture.appState->addPersona({ "LONG", longName, longInstruction, "📝", false });
    fixture.appState->addPersona({ "PIRATE", "Pirate", "Talk like a pirate", "🦜", false });
    fixture.appState->addPersona({ "PLAIN", "No emoji", "A persona without an emoji", std::nullopt, false });
    fixture.appState->selectedPersonaId = "LONG";
}

// One picture of the tab or of something it opens. The drive step returns the widget to
// photograph; a null pointer, or no drive step at all, means the tab itself.
struct PersonasShot {
    const char* name;
    std::function<void(testing_support::PersonasFixture&)> arrange;
    std::function<QWidget*(tessivar::PersonasTab&, testing_support::PersonasFixture&)> drive = nullptr;
    int height = 580; // the detail column of the settings window; taller to see the whole form
};

// The Personas tab at the width the settings window gives it, its sheets and alerts.
TEST_F(GalleryTest, PersonasTab)
{
    auto openRouter = [](testing_support::PersonasFixture& fixture) {
        fixture.appState->selectedAIProviderId = "openrouter";
        fixture.appState->personasEnabled = true;
    };
    // Builds on the two arrangements before it and puts a key into the keychain. This happens
    // before the tab is opened, so the key is there from the first look.
    auto connected = [openRouter](testing_support::PersonasFixture& fixture) {
        openRouter(fixture);
        withManyPersonas(fixture);
        fixture.platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", "sk-held");
    };
    // Only opens the two folded texts inside the tab, so it returns no other widget to photograph.
    // The shot that uses it has a height of 900 to make room for them.
    auto expandAll = [](tessivar::PersonasTab& tab, testing_support::PersonasFixture&) -> QWidget* {
        tab.providerSection()->privacyDetails()->setExpanded(true);
        tab.enableSection()->moreInformation()->setExpanded(true);
        return nullptr;
    };
    const std::vector<PersonasShot> shots {
        { "personas-first-look", [](auto&) {} },
        { "personas-details-open", [](auto& fixture) { fixture.onDeviceReady = false; }, expandAll, 900 },
        { "personas-list-long-names", withManyPersonas, nullptr, 1100 },
        { "personas-list-empty", [](auto& fixture) { fixture.appState->personasEnabled = true; }, nullptr, 900 },
        { "personas-openrouter-failed",
            [openRouter](auto& fixture) {
                openRouter(fixture);
                fixture.platformKeychain->setState(testing_support::FakeKeychain::State::unavailable);
            },
            [](tessivar::PersonasTab&, testing_support::PersonasFixture& fixture) -> QWidget* {
                // Set once the tab is open, so the picture also depends on the tab following the
                // change. The keychain was made unavailable earlier, in the arrangement.
                fixture.oauth->authError = std::string("Network error: the service answered 502 Bad Gateway while "
                                                       "exchanging the login code for a key");
                testing_support::settle();
                return nullptr;
            } },
        { "personas-openrouter-connecting", openRouter,
            [](tessivar::PersonasTab&, testing_support::PersonasFixture& fixture) -> QWidget* {
                // It belongs in the drive step: the loop below waits for isAuthenticating to be
                // false before it calls drive, and setting it in the arrangement would keep that
                // wait from being met.
                fixture.oauth->isAuthenticating = true;
                testing_support::settle();
                return nullptr;
            } },
        { "personas-openrouter-connected", connected, nullptr, 1100 },
        { "persona-create-sheet", withManyPersonas,
            [](tessivar::PersonasTab& tab, auto&) -> QWidget* {
                tab.presentCreatePersona();
                return tab.editorSheet();
            } },
        { "persona-edit-sheet-long", withManyPersonas,
            [](tessivar::PersonasTab& tab, auto&) -> QWidget* {
                tab.presentEditPersona(tab.appState().allPersonas->at(3));
                return tab.editorSheet();
            } },
        { "persona-discard-alert", withManyPersonas,
            [](tessivar::PersonasTab& tab, auto&) -> QWidget* {
                tab.presentEditPersona(tab.appState().allPersonas->at(4));
                tab.editorSheet()->nameField()->setText("Captain");
                // QLineEdit emits textEdited for typing but not for setText, so the signal is sent
                // by hand to make the change count as the user's. Cancelling then has an edit to
                // lose, and the sheet asks first.
                emit tab.editorSheet()->nameField()->textEdited("Captain");
                tab.editorSheet()->cancel();
                return tab.editorSheet()->discardAlert();
            } },
        { "persona-delete-alert", withManyPersonas,
            [](tessivar::PersonasTab& tab, auto&) -> QWidget* {
                tab.requestDeletePersona(tab.appState().allPersonas->at(3));
                return tab.deletePersonaAlert();
            } },
        { "persona-emoji-chooser", withManyPersonas,
            [](tessivar::PersonasTab& tab, auto&) -> QWidget* {
                tab.presentCreatePersona();
                // The chooser is a popup: the desktop closes it when it moves the focus (a window
                // it activates late, under load), and then it is opened again.
                QPointer<tessivar::EmojiChooser> chooser;
                // Opens the chooser at most three times. The QPointer turns null when the popup is
                // deleted, so after the events have been handled it tells whether this opening
                // survived; if it did, the loop ends.
                for (int opening = 0; opening < 3 && !chooser; ++opening) {
                    tab.editorSheet()->emojiWell()->click();
                    chooser = tab.editorSheet()->emojiChooser();
                    ViewFixture::settle();
                }
                return chooser;
            } },
    };
    for (const PersonasShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        testing_support::PersonasFixture fixture;
        shot.arrange(fixture);
        // Opened after the arrangement, so the tab is built from the state that was set and not
        // changed into it.
        auto& tab = fixture.open();
        tab.resize(620, shot.height);
        ViewFixture::settleUntil([&] { return !fixture.oauth->isAuthenticating.get(); });
        ViewFixture::settle();
        // A sheet or alert can be deleted while events are handled, so it is held in a QPointer,
        // which turns null instead of dangling.
        const QPointer<QWidget> drawn = shot.drive ? shot.drive(tab, fixture) : nullptr;
        // Remembered before settling, because afterwards a null pointer could mean two things: the
        // shot is of the tab, or its popup has closed.
        const bool drewOne = !drawn.isNull();
        ViewFixture::settle();
        if (drewOne && !drawn) {
            ADD_FAILURE() << shot.name << " closed before it was photographed";
            // Goes on with the next shot, so one closed popup costs one picture and the tab is not
            // photographed under its name.
            continue;
        }
        photograph(drawn ? *drawn : static_cast<QWidget&>(tab), shot.name);
    }
}

} // namespace
