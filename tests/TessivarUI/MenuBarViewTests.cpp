// The popover over the real application state, engine and permissions, on
// fakes: the keyboard reaches every control, the record button, the
// appearance's onboarding cue and one-time auto-paste, the recent list with
// its copy buttons, and Quit.
#include "TessivarUI/Popover/MenuBarView.h"

#include "Platform/Base/URLError.h"
#include "Support/LogRecorder.h"
#include "Support/RecordingPopoverController.h"
#include "Support/ViewFixture.h"
#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarCore/Shell/MenuBarHelper.h"
#include "TessivarCore/State/DefaultsKeys.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QApplication>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::ViewFixture;

using RecordingController = testing_support::RecordingPopoverController;

// The second text is the original before rewriting; left out, the item has none. The item is
// stamped with the present time.
tessivar::TranscriptItem item(std::string text, std::optional<std::string> original = std::nullopt)
{
    return { std::move(text), std::move(original), std::string("professional"), std::chrono::system_clock::now(), 4 };
}

// The delegate is global to the process and points into this object. It is set in the constructor
// body, when controller already exists, and cleared in the destructor body, before controller is
// destroyed, so no later test meets a dangling pointer.
class MenuBarViewTest : public testing::Test {
protected:
    MenuBarViewTest() { tessivar::MenuBarHelper::setDelegate(&controller); }
    ~MenuBarViewTest() override { tessivar::MenuBarHelper::setDelegate(nullptr); }

    // Makes a new view on the fixture's fakes and shows it once, so a test sets permissions,
    // transcripts and model state before calling this. Quitting only counts up terminations, and
    // delays run on the fixture's clock, which moves when a test advances it.
    tessivar::MenuBarView& open()
    {
        view = std::make_unique<tessivar::MenuBarView>(*fixture.appState, *fixture.engine, fixture.permissions,
            tessivar::MenuBarView::Services { fixture.pasteboard, fixture.clock,
                [] { return std::chrono::system_clock::now(); }, [this] { ++terminations; },
                [] { return std::optional<platform::KeyCombination>(); } });
        showAgain();
        return *view;
    }
    // Each showing re-reads the permissions on a worker thread, then acts on them.
    void showAgain()
    {
        // The log keeps the lines of earlier showings, so the wait below needs the count from
        // before this one; merely finding the line would end a second wait at once.
        const auto routinesBefore = log.count("[MenuBarView] Initial permission check:");
        view->hide();
        view->show();
        QApplication::setActiveWindow(view.get());
        // The log line marks that the check has come back from the worker thread. The extra settle
        // after it lets the view finish what it does with the result.
        ViewFixture::settleUntil([&] { return log.count("[MenuBarView] Initial permission check:") > routinesBefore; });
        ViewFixture::settle();
    }
    // Brings the engine to the state in which recording can start, and blocks until the model
    // set-up has ended. It does not refresh what the permissions object has already read; showing
    // the view or calling checkPermissions() does that.
    void grantAndLoad()
    {
        fixture.microphonePermission->permission = platform::RecordPermission::granted;
        fixture.models.filesPresent = true;
        QCoro::waitFor(fixture.engine->preInitializeAllModels());
    }
    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ViewFixture::settle();
    }

    // Members are destroyed in reverse order: the view goes first, while the fixture and
    // controller it works with still exist, and the log goes last.
    testing_support::LogRecorder log;
    ViewFixture fixture;
    RecordingController controller;
    std::unique_ptr<tessivar::MenuBarView> view;
    int terminations = 0;
};

// The denied microphone brings up the fix button and the two transcripts bring up the clear
// button, so that the optional controls take part in the round as well.
TEST_F(MenuBarViewTest, TabReachesEveryControlAndEachIsNamed)
{
    fixture.microphonePermission->permission = platform::RecordPermission::denied;
    fixture.appState->recentTranscripts = std::vector { item("First"), item("Second", "second") };
    open();
    std::vector<QWidget*> expected { view->fixButton(), view->clearButton() };
    for (auto* row : view->transcriptRows())
        expected.push_back(row->rowSurface());
    expected.insert(expected.end(), { view->recordButton(), view->settingsButton(), view->quitButton() });

    view->recordButton()->setFocus(Qt::OtherFocusReason);
    std::vector<QWidget*> reached;
    // Seven controls are expected here: fix, clear, two rows, record, settings and quit. Twenty
    // presses go round more than once, so the starting point does not matter, and the check below
    // keeps each widget only once.
    for (int press = 0; press < 20; ++press) {
        QWidget* focused = QApplication::focusWidget();
        if (std::find(reached.begin(), reached.end(), focused) == reached.end())
            reached.push_back(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // Only membership is checked, not the order of the tab stops. The trace names the control that
    // failed.
    for (QWidget* control : expected) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        EXPECT_NE(std::find(reached.begin(), reached.end(), control), reached.end());
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    for (QWidget* control : reached)
        EXPECT_TRUE(view->isAncestorOf(control)) << "the keyboard stays in the popover";
}

TEST_F(MenuBarViewTest, RecordButtonAsksForOnboardingWithoutTheMicrophoneElseStartsAndStops)
{
    fixture.microphonePermission->permission = platform::RecordPermission::denied;
    open();
    // Opening without the microphone has already asked for onboarding once; clearing the calls
    // leaves just what the click causes.
    controller.calls.clear();
    click(view->recordButton());
    EXPECT_EQ(controller.calls, std::vector<std::string> { "openOnboardingWindow" });
    EXPECT_EQ(fixture.microphone->starts, 0);

    grantAndLoad();
    // The view is not shown again here, so the new grant has to be read explicitly before the next
    // click.
    QCoro::waitFor(fixture.permissions.checkPermissions());
    click(view->recordButton());
    // The click only begins the start, which goes on asynchronously. The view is read after the
    // engine reports recording and a further settle has let the change reach the widgets.
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return fixture.engine->isRecording.get(); }));
    ViewFixture::settle();
    EXPECT_EQ(view->statusText().toStdString(), "Transcribing...");
    EXPECT_TRUE(view->recordButton()->isRecording());
    EXPECT_TRUE(view->showsLevelMeter());
    EXPECT_TRUE(view->isPulsing());

    click(view->recordButton());
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return !fixture.engine->isRecording.get(); }));
    ViewFixture::settle();
    EXPECT_FALSE(view->isPulsing());
    // Still one start after two clicks: the second click stopped the recording and did not begin
    // another.
    EXPECT_EQ(fixture.microphone->starts, 1);
}

TEST_F(MenuBarViewTest, EachShowingWithoutTheMicrophoneAsksForOnboarding)
{
    fixture.microphonePermission->permission = platform::RecordPermission::denied;
    open();
    showAgain();
    // One request for open() and one for showAgain(). The fix button makes it three, and the
    // showing after the grant adds none.
    EXPECT_EQ(controller.count("openOnboardingWindow"), 2);
    EXPECT_TRUE(view->showsPermissionRow());
    click(view->fixButton());
    EXPECT_EQ(controller.count("openOnboardingWindow"), 3);

    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    showAgain();
    EXPECT_EQ(controller.count("openOnboardingWindow"), 3);
    EXPECT_FALSE(view->showsPermissionRow());
    EXPECT_TRUE(view->showsLoadingRow()) << "granted, the models not loaded yet";
}

TEST_F(MenuBarViewTest, AFailedModelSetUpIsToldInWordsWithRetryAndAWayToTheModelPage)
{
    // The microphone is granted so that the failed download is the one thing left to report; the
    // error carries an address and a 403 status, neither of which should reach the user as it
    // stands.
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.models.downloadFails = true;
    fixture.models.downloadError = std::make_exception_ptr(platform::URLError::badStatus(
        "https://huggingface.co/csukuangfj/x/resolve/2bda32ec70b097a55adaa07d9a7173915b43cc78/tokens.txt", 403));
    QCoro::waitFor(fixture.engine->preInitializeAllModels());
    open();
    EXPECT_EQ(view->statusText().toStdString(), "Speech model unavailable");
    EXPECT_EQ(view->modelRowText().toStdString(), "The model hub refused the download.");
    // indexOf gives -1 when the text is absent, so this holds the download address out of the
    // message.
    EXPECT_EQ(view->modelRowText().indexOf("http"), -1);
    ASSERT_TRUE(view->modelRetryButton()->isVisible());
    ASSERT_TRUE(view->modelFixButton()->isVisible());

    click(view->modelFixButton());
    EXPECT_EQ(controller.count("openModelSetup"), 1);

    fixture.models.downloadFails = false;
    // Holding the download keeps the retry unfinished, so the loading texts can be read before
    // releasedDownloads lets it go on.
    fixture.models.holdDownloads = true;
    const int downloadsBefore = fixture.models.downloads;
    click(view->modelRetryButton());
    // Counting from the number before the click shows that the retry really began one new
    // download, whatever the failed attempt had counted.
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return fixture.models.downloads == downloadsBefore + 1; }));
    ViewFixture::settle();
    EXPECT_EQ(view->statusText().toStdString(), "Loading models...");
    EXPECT_EQ(view->modelRowText().toStdString(), "Loading speech models...");
    EXPECT_FALSE(view->modelRetryButton()->isVisible());
    fixture.models.releasedDownloads.release();
    ASSERT_TRUE(ViewFixture::settleUntil([&] { return fixture.engine->isModelsReady.get(); }));
    ViewFixture::settle();
    EXPECT_EQ(view->statusText().toStdString(), "Ready to transcribe");
    EXPECT_FALSE(view->showsLoadingRow());
}

TEST_F(MenuBarViewTest, SwitchesAutoPasteOnOnceWhenAccessibilityIsGranted)
{
    fixture.accessibility.trusted = true;
    open();
    EXPECT_TRUE(fixture.appState->autoPasteEnabled.get());
    // The stored flag records that the automatic switch has been made. It is what lets the second
    // showing leave auto-paste off after the user turned it off.
    EXPECT_TRUE(fixture.defaults.booleanReading(tessivar::defaults_keys::autoPasteConfigured));
    fixture.appState->autoPasteEnabled = false;
    showAgain();
    EXPECT_FALSE(fixture.appState->autoPasteEnabled.get()) << "the user's choice stands";
}

TEST_F(MenuBarViewTest, SaysWhatKeepsThePasteFromTypingUntilTheDesktopAllowsIt)
{
    // With the microphone granted and the models loaded, the missing typing permission is the only
    // thing left for the status line to tell.
    grantAndLoad();
    fixture.accessibility.trusted = false;
    fixture.accessibility.missingText = "The desktop portal restarted: Tessivar may type once it is allowed again";
    open();
    EXPECT_EQ(view->statusText().toStdString(), fixture.accessibility.missingText);
    fixture.accessibility.trusted = true;
    fixture.accessibility.missingText.clear();
    // The changed fake is noticed at the next showing, which reads the permissions again.
    showAgain();
    EXPECT_EQ(view->statusText().toStdString(), "Ready to transcribe");
}

TEST_F(MenuBarViewTest, ListsTheTenNewestAndClearEmptiesTheList)
{
    grantAndLoad();
    std::vector<tessivar::TranscriptItem> items;
    // The list is taken as already ordered with the newest first: rows 0 to 9 must be items 0 to
    // 9, and items 10 and 11 are left out.
    for (int index = 0; index < 12; ++index)
        items.push_back(item("Transcript " + std::to_string(index)));
    fixture.appState->recentTranscripts = items;
    open();
    const auto rows = view->transcriptRows();
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t index = 0; index < rows.size(); ++index)
        EXPECT_EQ(rows[index]->transcript().id, items[index].id);
    EXPECT_FALSE(view->showsEmptyState());

    click(view->clearButton());
    EXPECT_TRUE(fixture.appState->recentTranscripts->empty());
    // The state empties at once, but the rows may go a little later, so the test waits for them
    // when they are still there.
    EXPECT_TRUE(
        view->transcriptRows().empty() || ViewFixture::settleUntil([&] { return view->transcriptRows().empty(); }));
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_TRUE(view->clearButton()->isHidden());
}

TEST_F(MenuBarViewTest, HoverHighlightsOneRowAndCopyTakesItsText)
{
    // Other text is put on the clipboard first, so the later checks can pass only if the copy
    // buttons wrote to it.
    fixture.pasteboard.writeText(platform::Selection::clipboard, "earlier");
    fixture.appState->recentTranscripts = std::vector { item("Delivered words", "raw words"), item("Other") };
    open();
    auto rows = view->transcriptRows();
    // The events are sent by hand, as no real pointer moves. Row 1 never gets a Leave, so its
    // highlight must end because row 0 was entered.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(rows[1]->rowSurface(), &enter);
    QApplication::sendEvent(rows[0]->rowSurface(), &enter);
    EXPECT_TRUE(rows[0]->isHovered());
    EXPECT_FALSE(rows[1]->isHovered()) << "one row at a time";
    EXPECT_TRUE(rows[0]->copyButton()->isVisible());

    click(rows[0]->copyButton());
    EXPECT_EQ(fixture.pasteboard.text(platform::Selection::clipboard), "Delivered words");

    // The original text has its own copy button in the expanded row, so the row is opened and laid
    // out before the click.
    rows[0]->toggleExpanded();
    ViewFixture::settle();
    click(rows[0]->originalCopyButton());
    EXPECT_EQ(fixture.pasteboard.text(platform::Selection::clipboard), "raw words");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows[0]->rowSurface(), &leave);
    EXPECT_FALSE(rows[0]->isHovered());
}

TEST_F(MenuBarViewTest, QuitAnnouncesItselfAndEndsTheApplicationATenthOfASecondLater)
{
    open();
    // The spy has to be connected before the click, because the announcement goes out at once and
    // not after the delay.
    QSignalSpy announced(&tessivar::NotificationCenter::defaultCenter(), &tessivar::NotificationCenter::posted);
    click(view->quitButton());
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString().toStdString(), "TessivarWillTerminate");
    // 99 ms is one short of the delay, so nothing may end yet; the next millisecond makes 100 and
    // ends the application exactly once.
    fixture.clock.advance(99ms);
    EXPECT_EQ(terminations, 0);
    fixture.clock.advance(1ms);
    EXPECT_EQ(terminations, 1);
}

TEST_F(MenuBarViewTest, SettingsClosesThePopoverFirst)
{
    open();
    controller.calls.clear();
    click(view->settingsButton());
    // The whole list is compared, so the order counts and no other call may slip in between.
    EXPECT_EQ(controller.calls, (std::vector<std::string> { "closePopover", "openSettingsWindow" }));
}

} // namespace
