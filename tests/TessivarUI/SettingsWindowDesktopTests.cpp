// The settings window on the test desktop, driven by the real pointer and
// keyboard: each general setting changed and taking effect (launch at login
// writing and removing the autostart entry, the model download retried), the
// history searched, copied, deleted and cleared, the permission rows
// following their services, a page that goes away in the middle of its work,
// and a history folder that cannot be read.
#include "Platform/Desktop/LoginItem.h"
#include "Platform/Desktop/QtPasteboard.h"
#include "Support/DesktopSession.h"
#include "Support/ScopedFilesystemUser.h"
#include "Support/SettingsViewFixture.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Settings/GeneralSettingsTab.h"
#include "TessivarUI/Settings/HistoryRecordCard.h"
#include "TessivarUI/Settings/HistoryRecordList.h"
#include "TessivarUI/Settings/HistorySettingsSheet.h"
#include "TessivarUI/Settings/HistoryTab.h"
#include "TessivarUI/Settings/PermissionRow.h"
#include "TessivarUI/Settings/PermissionsTab.h"
#include "TessivarUI/Settings/SettingsSidebar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using tessivar::SettingsTab;
namespace fs = std::filesystem;

// Each test arranges the fixture, calls `open`, moves with `choose` and reaches the page's
// controls through `page`. Clicks are given a condition to wait for, since the effect of real
// input arrives through the event loop some time after the press.
class SettingsWindowTest : public testing::Test {
protected:
    // Skipping in SetUp also keeps the test's body from running, so no pointer or key is sent to a
    // desktop other than the test's own.
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    }

    // Without an argument the window uses the fixture's own state. A test that needs a different
    // one, such as a state with a real login item, passes it and must keep it alive until the view
    // is gone.
    void open(tessivar::AppState* state = nullptr)
    {
        view = state ? std::make_unique<tessivar::TabbedSettingsView>(
                   *state, *fixture.engine, fixture.permissions, fixture.services())
                     : fixture.makeView();
        view->setWindowTitle("Tessivar Settings");
        view->show();
        // Either condition is enough, as a window may be on screen without being the active one.
        // The further wait gives the desktop time to finish before the first click.
        spinUntil([&] { return view->isActiveWindow() || view->windowHandle()->isExposed(); }, 5s);
        spinFor(400ms);
    }

    // Goes through the pointer and not through `selectTab`, so the sidebar's own handling of a
    // click is tested as well. The row's rectangle belongs to the list's viewport, while xdotool
    // wants screen positions, hence the mapping.
    void choose(SettingsTab tab)
    {
        const QRect row = view->sidebar()->rowRect(tab);
        const QPoint centre = view->sidebar()->viewport()->mapToGlobal(row.center());
        run("xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) });
        spinFor(100ms);
        run("xdotool", { "click", "1" });
        spinFor(300ms);
        ASSERT_EQ(view->selectedTab(), tab);
    }

    // Scrolls the page, as a user would, until the control is in view.
    static QWidget& revealed(QWidget& control)
    {
        // Climbs to the nearest scroll area and stops there. A control that lies in none is
        // returned unchanged, so the call can wrap any control.
        for (QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                area->ensureWidgetVisible(&control, 20, 40);
                spinFor(100ms);
                break;
            }
        }
        return control;
    }

    // The page must already be of the type asked for, as the cast's result is dereferenced at
    // once. The reference lasts only until another tab is chosen, because each choice builds a new
    // page.
    template <typename Page> Page& page() { return *qobject_cast<Page*>(view->currentPage()); }

    // What a click should bring about: the keyboard in the control, or the picker's menu open.
    static auto focusIn(QWidget& control)
    {
        // Both halves are needed: `isAncestorOf` covers a control whose inner field takes the
        // keyboard but is false for the widget itself, which `hasFocus` covers. The control is
        // held by reference and has to outlive the condition.
        return [&control] { return control.isAncestorOf(QApplication::focusWidget()) || control.hasFocus(); };
    }
    static auto menuOf(QComboBox& picker)
    {
        // Waiting for the open menu matters because the tests press Home and Return next, and
        // those keys are meant for the menu.
        return [&picker] { return picker.view()->isVisible(); };
    }

    // Gives the history page once its load has ended, waiting at most five seconds. It uses EXPECT
    // because a fatal assertion can't be used in a function that returns a value.
    tessivar::HistoryTab& loadedHistory()
    {
        auto& history = page<tessivar::HistoryTab>();
        EXPECT_TRUE(spinUntil([&] { return !history.browser().isLoading(); }, 5s));
        spinFor(100ms);
        return history;
    }

    // Counts the record files on disk, one ".md" for each record, without asking the store or the
    // page. It can therefore show whether a deletion really happened, even after the window is
    // gone.
    std::size_t filesInHistory() const
    {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fixture.historyFolder))
            count += entry.path().extension() == ".md" ? 1 : 0;
        return count;
    }

    // Declared before the view, so the view is destroyed first, while the services it was built
    // over still exist.
    SettingsViewFixture fixture;
    std::unique_ptr<tessivar::TabbedSettingsView> view;
};

TEST_F(SettingsWindowTest, OpensOnGeneralAndEachChoiceBuildsItsPageAfresh)
{
    fixture.save("hello there", "Hello there.", 1min);
    open();
    EXPECT_EQ(view->selectedTab(), SettingsTab::general);
    EXPECT_NE(qobject_cast<tessivar::GeneralSettingsTab*>(view->currentPage()), nullptr);
    EXPECT_GE(view->width(), 820);
    EXPECT_GE(view->height(), 580);
    EXPECT_GE(view->sidebar()->width(), tessivar::SettingsSidebar::minimumWidth);

    choose(SettingsTab::history);
    // The click must bring the keyboard into the field before any text is typed, or the letters
    // would go elsewhere.
    ASSERT_TRUE(pointAndClick(*loadedHistory().searchField(), focusIn(*loadedHistory().searchField())));
    typeText("hello");
    EXPECT_EQ(loadedHistory().cards().size(), 1u);
    choose(SettingsTab::general);
    // Saved while another page is shown. Since "hello" matches both records, the two cards prove
    // the new load, and the empty field proves that the old search went with the old page.
    fixture.save("hello again", "Hello again.", 0min);
    choose(SettingsTab::history);
    EXPECT_EQ(loadedHistory().searchField()->text(), "") << "a fresh page";
    EXPECT_EQ(loadedHistory().cards().size(), 2u) << "loaded anew";

    // The sidebar by the keyboard alone.
    ASSERT_TRUE(pointAndClick(*view->sidebar(), focusIn(*view->sidebar())));
    view->sidebar()->setFocus();
    // History was chosen last and Permissions follows it in the sidebar, so a single Down arrives
    // there.
    pressKeys("Down");
    EXPECT_EQ(view->selectedTab(), SettingsTab::permissions);
}

TEST_F(SettingsWindowTest, EachGeneralSettingIsWrittenThroughAndStored)
{
    // Accessibility has to be granted and checked first, because the auto-paste switch is disabled
    // without it and the click below would change nothing.
    fixture.accessibility.trusted = true;
    QCoro::waitFor(fixture.permissions.checkPermissions());
    open();
    auto& general = page<tessivar::GeneralSettingsTab>();

    // Pins the starting value, so that the click is known to turn the cues off.
    ASSERT_TRUE(fixture.appState->soundFeedbackEnabled.get());
    EXPECT_TRUE(pointAndClick(
        revealed(*general.audioCuesSwitch()), [&] { return !fixture.appState->soundFeedbackEnabled.get(); }));
    EXPECT_FALSE(general.audioCuesSwitch()->isChecked());

    ASSERT_FALSE(fixture.appState->autoPasteEnabled.get());
    EXPECT_TRUE(
        pointAndClick(revealed(*general.autoPasteSwitch()), [&] { return fixture.appState->autoPasteEnabled.get(); }));

    // The menu by the keyboard: its first choice, "Unlimited", stores 0.
    ASSERT_TRUE(pointAndClick(revealed(*general.autoStopPicker()), menuOf(*general.autoStopPicker())));
    pressKeys("Home");
    pressKeys("Return");
    EXPECT_EQ(fixture.appState->silenceTimeoutSeconds.get(), 0.0);

    EXPECT_TRUE(pointAndClick(*general.soundSettingsButton(), [&] { return !fixture.settingsLinks.opened.empty(); }));
    // Compares the whole list, so a click that opened the pane twice or opened another one fails
    // too.
    EXPECT_EQ(fixture.settingsLinks.opened, std::vector { platform::SettingsPane::sound });
    EXPECT_TRUE(pointAndClick(revealed(*general.checkForUpdatesButton()), [&] { return fixture.updateChecks > 0; }));
    EXPECT_EQ(fixture.updateChecks, 1);
    // The flag is set by hand, with no check running, to show that the button follows it both ways
    // while the page stays open.
    fixture.isCheckingForUpdates = true;
    EXPECT_FALSE(general.checkForUpdatesButton()->isEnabled()) << "while the check runs";
    fixture.isCheckingForUpdates = false;
    EXPECT_TRUE(general.checkForUpdatesButton()->isEnabled());
    EXPECT_EQ(general.versionText(), "Tessivar 0.1.0 (Build 0)");

    // A new state over the same stored settings reads what was changed.
    tessivar::AppState later(fixture.defaults, fixture.loginItem);
    EXPECT_FALSE(later.soundFeedbackEnabled.get());
    EXPECT_TRUE(later.autoPasteEnabled.get());
    EXPECT_EQ(later.silenceTimeoutSeconds.get(), 0.0);
}

// The next dictation follows the page: its start sound, and whether silence ends it.
TEST_F(SettingsWindowTest, AudioCuesAndTheAutoStopTimeoutTakeEffectInTheNextDictation)
{
    // Recording needs the microphone's permission and loaded models, so both are arranged before
    // the first dictation.
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.models.filesPresent = true;
    QCoro::waitFor(fixture.engine->preInitializeAllModels());
    ASSERT_TRUE(fixture.engine->isModelsReady.get());
    open();
    auto& general = page<tessivar::GeneralSettingsTab>();
    // Runs one dictation with the given silence and tells whether it was still recording
    // afterwards. The silence passes on the fixture's clock, so two minutes cost no real time, and
    // the short real wait lets the event loop act on it.
    const auto dictate = [&](std::chrono::seconds silence) {
        // Cleared at the start, so that the list checked afterwards holds the sounds of this
        // dictation alone.
        fixture.playedSounds->played.clear();
        QCoro::waitFor(fixture.engine->startRecording());
        EXPECT_TRUE(fixture.engine->isRecording.get());
        fixture.clock.advance(silence);
        spinFor(100ms);
        const bool stillRecording = fixture.engine->isRecording.get();
        // When the silence has already ended the recording there is nothing left to stop.
        if (stillRecording)
            QCoro::waitFor(fixture.engine->stopRecording());
        // The engine is taken down a moment after the stop.
        fixture.clock.advance(1s);
        spinFor(300ms);
        return stillRecording;
    };

    ASSERT_TRUE(pointAndClick(
        revealed(*general.audioCuesSwitch()), [&] { return !fixture.appState->soundFeedbackEnabled.get(); }));
    ASSERT_TRUE(pointAndClick(revealed(*general.autoStopPicker()), menuOf(*general.autoStopPicker())));
    pressKeys("Home");
    pressKeys("Return");
    ASSERT_EQ(general.autoStopPicker()->currentText(), "Unlimited");
    // 120 seconds is more than the longest limit on offer, 90 seconds, so any timed choice left in
    // force would end the dictation.
    EXPECT_TRUE(dictate(120s)) << "no silence ends an unlimited dictation";
    EXPECT_EQ(fixture.playedSounds->played, std::vector<std::string> {}) << "no cues";

    ASSERT_TRUE(pointAndClick(
        revealed(*general.audioCuesSwitch()), [&] { return fixture.appState->soundFeedbackEnabled.get(); }));
    ASSERT_TRUE(pointAndClick(revealed(*general.autoStopPicker()), menuOf(*general.autoStopPicker())));
    // Home goes to "Unlimited" and Down to the entry after it, "15s". Starting from Home makes the
    // result independent of the current choice.
    pressKeys("Home");
    pressKeys("Down");
    pressKeys("Return");
    ASSERT_EQ(general.autoStopPicker()->currentText(), "15s");
    // Sixteen seconds lies just past the limit of fifteen and well short of the next choice,
    // thirty.
    EXPECT_FALSE(dictate(16s)) << "fifteen seconds of silence end it";
    EXPECT_FALSE(fixture.playedSounds->played.empty()) << "the cues sound again";
}

TEST_F(SettingsWindowTest, TheKeyboardAloneReachesAndFlipsASwitchFarDownThePage)
{
    open();
    auto& general = page<tessivar::GeneralSettingsTab>();
    view->sidebar()->setFocus(Qt::OtherFocusReason);
    // Stops as soon as the switch has the keyboard, and after 30 presses at the latest, so a
    // broken tab order fails the assertion below and doesn't loop forever. The wait after each
    // press lets the focus move before it is looked at again.
    for (int press = 0; press < 30 && QApplication::focusWidget() != general.audioCuesSwitch(); ++press)
        run("xdotool", { "key", "Tab" }), spinFor(50ms);
    ASSERT_EQ(QApplication::focusWidget(), general.audioCuesSwitch());
    EXPECT_EQ(general.audioCuesSwitch()->accessibleName(), "Audio Cues");
    // A widget scrolled out of its area has an empty visible region, so this shows that the page
    // followed the focus.
    EXPECT_FALSE(general.audioCuesSwitch()->visibleRegion().isEmpty()) << "scrolled into view";
    pressKeys("space");
    EXPECT_FALSE(fixture.appState->soundFeedbackEnabled.get());
}

TEST_F(SettingsWindowTest, WithoutAccessibilityAutoPasteCannotBeSwitchedAndSaysWhy)
{
    fixture.accessibility.trusted = false;
    // The setting is stored as on while the permission is missing, the one combination in which
    // the switch differs from the stored value.
    fixture.appState->autoPasteEnabled = true;
    QCoro::waitFor(fixture.permissions.checkPermissions());
    open();
    auto& general = page<tessivar::GeneralSettingsTab>();
    EXPECT_FALSE(general.autoPasteSwitch()->isChecked());
    EXPECT_FALSE(general.autoPasteSwitch()->isEnabled());
    EXPECT_TRUE(general.showsAccessibilityNotice());
    // A switch that cannot be switched brings nothing about: the click is
    // followed by a round of the event loop alone.
    pointAndClick(revealed(*general.autoPasteSwitch()), [] { return true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(general.autoPasteSwitch()->isChecked());
    EXPECT_TRUE(fixture.appState->autoPasteEnabled.get()) << "the stored setting stays";

    // Granting accessibility shows the stored setting at once.
    fixture.accessibility.trusted = true;
    // The page isn't rebuilt here: the running one has to pick up the result of the check. The
    // stored setting was never changed, so the switch turns on without a click.
    QCoro::waitFor(fixture.permissions.checkPermissions());
    spinFor(100ms);
    EXPECT_TRUE(general.autoPasteSwitch()->isChecked());
    EXPECT_FALSE(general.showsAccessibilityNotice());
}

TEST_F(SettingsWindowTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    // The entry lies in the fixture's folder, so the test leaves the user's real autostart folder
    // alone.
    const fs::path entry = fixture.folder / "autostart" / "tessivar.desktop";
    platform::AutostartLoginItem loginItem(entry, "/usr/bin/tessivar");
    tessivar::AppState state(fixture.defaults, loginItem);
    open(&state);
    auto& general = page<tessivar::GeneralSettingsTab>();
    ASSERT_FALSE(general.launchAtLoginSwitch()->isChecked());

    // The file itself is the condition, so the click counts only once the entry has been written,
    // and the second one only once it has been removed.
    EXPECT_TRUE(pointAndClick(*general.launchAtLoginSwitch(), [&] { return fs::exists(entry); }));
    EXPECT_EQ(loginItem.status(), platform::LoginItemStatus::enabled);
    EXPECT_TRUE(pointAndClick(*general.launchAtLoginSwitch(), [&] { return !fs::exists(entry); }));
    // The view belongs to the test class and would outlive `state` and `loginItem`, which are
    // local to this test. It has to go before they do.
    view.reset();
}

TEST_F(SettingsWindowTest, DownloadModelRetriesTheFailedDownloadAndTheStatusFollows)
{
    // The first attempt fails before the window opens, so the page starts out with the error
    // already there.
    fixture.models.downloadFails = true;
    QCoro::waitFor(fixture.engine->preInitializeAllModels());
    open();
    auto& general = page<tessivar::GeneralSettingsTab>();
    ASSERT_TRUE(general.showsErrorStrip());
    EXPECT_TRUE(general.errorText().startsWith("Model download failed: ")) << general.errorText().toStdString();
    EXPECT_EQ(general.modelStatusText(), "Not ready");

    fixture.models.downloadFails = false;
    // Taken after the failed attempt, so the check at the end counts only what the button started:
    // exactly one more download.
    const int downloadsBefore = fixture.models.downloads.load();
    ASSERT_TRUE(pointAndClick(*general.downloadModelButton(), [&] { return fixture.engine->isModelsReady.get(); }));
    spinFor(100ms);
    EXPECT_FALSE(general.showsErrorStrip());
    EXPECT_EQ(general.modelStatusText(), "Ready");
    EXPECT_EQ(fixture.models.downloads.load(), downloadsBefore + 1);
}

TEST_F(SettingsWindowTest, HistoryIsSearchedCopiedDeletedAndCleared)
{
    const auto mail = fixture.save("lets meet at ten", "Let's meet at ten.", 1min, "Mail", "Professional");
    fixture.save("buy oat milk", "Buy oat milk.", 5min, "Terminal");
    fixture.save("call the plumber", "call the plumber", 9min);
    platform::QtPasteboard clipboard;
    // Puts a known other text on the clipboard first, so that a copy which does nothing can't pass
    // on what was there before.
    fixture.pasteboard.writeText(platform::Selection::clipboard, "something else");
    open();
    choose(SettingsTab::history);
    auto& history = loadedHistory();
    EXPECT_EQ(history.countText(), "3 transcriptions");

    ASSERT_TRUE(pointAndClick(*history.searchField(), focusIn(*history.searchField())));
    typeText("MAIL");
    ASSERT_EQ(history.cards().size(), 1u) << "the application's name, in capitals";
    // The text is captured by value, because the condition is used after the call that made it has
    // returned. The raw and processed texts of this record differ, so the second copy can't be
    // satisfied by the first.
    const auto clipboardHolds = [&](const std::string& text) {
        return [&, text] { return fixture.pasteboard.text(platform::Selection::clipboard) == text; };
    };
    EXPECT_TRUE(pointAndClick(*history.cards().front()->copyOriginalButton(), clipboardHolds(mail.rawText)));
    EXPECT_TRUE(pointAndClick(*history.cards().front()->copyDeliveredButton(), clipboardHolds(mail.processedText)));

    ASSERT_TRUE(pointAndClick(*history.searchField()->clearButton(), [&] { return history.cards().size() == 3u; }));
    typeText("nowhere");
    EXPECT_EQ(history.shownContent(), tessivar::HistoryBrowser::Content::noResults);
    // The count stays at every record although the search shows none of them.
    EXPECT_EQ(history.countText(), "3 transcriptions");
    ASSERT_TRUE(pointAndClick(*history.searchField()->clearButton(), [&] { return history.cards().size() == 3u; }));

    // Delete: Cancel first, then Delete.
    const auto asked = [&] { return history.cards().front()->deleteConfirmation() != nullptr; };
    ASSERT_TRUE(pointAndClick(*history.cards().front()->deleteButton(), asked));
    ASSERT_TRUE(
        pointAndClick(*history.cards().front()->deleteConfirmation()->cancelButton(), [&] { return !asked(); }));
    // Cancel must leave all three files on disk, not merely close the question.
    EXPECT_EQ(filesInHistory(), 3u);
    ASSERT_TRUE(pointAndClick(*history.cards().front()->deleteButton(), asked));
    // Waits for three things together: the file is gone, the load has ended and the cards match.
    // The file alone may be gone while the page still shows the old list.
    ASSERT_TRUE(pointAndClick(*history.cards().front()->deleteConfirmation()->confirmButton(),
        [&] { return filesInHistory() == 2u && !history.browser().isLoading() && history.cards().size() == 2u; }));
    EXPECT_EQ(history.countText(), "2 transcriptions");

    // Clear all through the sheet: Escape on the alert keeps everything.
    const auto sheetOpen = [&] { return history.settingsSheet() != nullptr; };
    // The question belongs to the history page and not to the sheet, so it can stay open after the
    // sheet has closed.
    const auto clearAsked = [&] { return history.clearConfirmation() != nullptr; };
    ASSERT_TRUE(pointAndClick(*history.settingsButton(), sheetOpen));
    ASSERT_TRUE(pointAndClick(*history.settingsSheet()->clearAllButton(), clearAsked));
    EXPECT_TRUE(spinUntil([&] { return !history.settingsSheet(); }, 5s)) << "the sheet closes as the question opens";
    pressKeys("Escape");
    EXPECT_TRUE(spinUntil([&] { return !clearAsked(); }, 5s));
    EXPECT_EQ(filesInHistory(), 2u);
    ASSERT_TRUE(pointAndClick(*history.settingsButton(), sheetOpen));
    ASSERT_TRUE(pointAndClick(*history.settingsSheet()->clearAllButton(), clearAsked));
    // The first round ended with Escape and kept both files, so the sheet and the question are
    // opened again here for the confirmed clearing.
    ASSERT_TRUE(pointAndClick(*history.clearConfirmation()->confirmButton(),
        [&] { return history.shownContent() == tessivar::HistoryBrowser::Content::empty; }));
    EXPECT_EQ(filesInHistory(), 0u);
}

TEST_F(SettingsWindowTest, OnlyTheCardsInViewExistWhereverTheListIsScrolled)
{
    // Each record is a minute older than the one before, so the newest-first list runs in the
    // order of the numbers, with 0 at the top and 199 at the end.
    for (int number = 0; number < 200; ++number)
        fixture.save("note number " + std::to_string(number), "Note number " + std::to_string(number) + ".",
            std::chrono::minutes(number));
    open();
    choose(SettingsTab::history);
    auto& history = loadedHistory();
    EXPECT_EQ(history.countText(), "200 transcriptions");
    // Eight is an upper bound and not an exact number: with 200 records, a list that built a card
    // for each would be far beyond it.
    EXPECT_LE(history.cards().size(), 8u);
    EXPECT_EQ(history.cards().front()->originalText()->text(), "note number 0");

    // To the end by the keyboard, as a user would: the last cards exist, the first are gone.
    history.recordList()->setFocus();
    pressKeys("End");
    spinFor(200ms);
    // The limit is checked again at the other end, where cards kept from the top would push the
    // number up.
    ASSERT_LE(history.cards().size(), 8u);
    EXPECT_EQ(history.cards().back()->originalText()->text(), "note number 199");

    // A search keeps the list to its matches and starts at the top again.
    ASSERT_TRUE(pointAndClick(*history.searchField(), focusIn(*history.searchField())));
    // Matches 19 and 190 to 199, eleven records in all. That is still more than the eight cards
    // allowed, so the limit is tested on a searched list as well.
    typeText("number 19");
    spinFor(100ms);
    std::vector<std::string> shown;
    for (auto* card : history.cards())
        shown.push_back(card->originalText()->text().toStdString());
    ASSERT_FALSE(shown.empty());
    // The list stood at its end before the search. If it had kept that position, the front card
    // would be one of the later matches.
    EXPECT_EQ(shown.front(), "note number 19");
    EXPECT_LE(shown.size(), 8u);
}

TEST_F(SettingsWindowTest, TheRetentionIsStoredAndDeletesNothing)
{
    // 60 * 24 * 40 minutes make 40 days, which is past the 30 days in force when the sheet opens.
    // If opening the page or changing the choice deleted old records, this one would be gone.
    fixture.save("an old one", "an old one", 60 * 24 * 40min);
    open();
    choose(SettingsTab::history);
    auto& history = loadedHistory();
    ASSERT_TRUE(pointAndClick(*history.settingsButton(), [&] { return history.settingsSheet() != nullptr; }));
    auto* sheet = history.settingsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(
        sheet->retentionCaption().toStdString(), "Transcriptions older than 30 days will be automatically deleted.");
    ASSERT_TRUE(pointAndClick(*sheet->retentionPicker(), menuOf(*sheet->retentionPicker())));
    // The first entry stores 0, which means keeping everything. The caption of the same open sheet
    // has to change with it.
    pressKeys("Home");
    pressKeys("Return");
    EXPECT_EQ(fixture.appState->historyRetentionDays.get(), 0);
    EXPECT_EQ(sheet->retentionCaption().toStdString(), "Transcriptions will be kept until you manually delete them.");
    pressKeys("ctrl+Return");
    EXPECT_TRUE(pointAndClick(*sheet->doneButton(), [&] { return history.settingsSheet() == nullptr; }));
    // Counted on disk, so a record deleted behind the page's back would show.
    EXPECT_EQ(filesInHistory(), 1u);
}

TEST_F(SettingsWindowTest, AWindowClosedDuringADeletionOrALoadLosesNothingAndResumesNothing)
{
    const auto first = fixture.save("first", "First.", 1min);
    fixture.save("second", "Second.", 2min);
    open();
    choose(SettingsTab::history);
    auto& history = loadedHistory();
    ASSERT_TRUE(pointAndClick(
        *history.cards().front()->deleteButton(), [&] { return history.cards().front()->deleteConfirmation(); }));
    auto* alert = history.cards().front()->deleteConfirmation();
    ASSERT_TRUE(alert);
    // Confirmed, and the window goes in the same turn, before the store answers.
    alert->requestConfirm();
    view.reset();
    // No page is left to ask, so the files on disk tell when the deletion is done.
    ASSERT_TRUE(spinUntil([&] { return filesInHistory() == 1u; }, 5s)) << "the deletion ran to its end";
    spinFor(200ms);

    // A load cut short by a change of tab, then by the window going.
    open();
    choose(SettingsTab::history);
    // Leaves the history page without `loadedHistory`, so nothing here waits for its load to end.
    choose(SettingsTab::permissions);
    choose(SettingsTab::history);
    // Destroys the second history page the same way, and the wait after it gives anything still
    // pending a chance to run against the missing window.
    view.reset();
    spinFor(300ms);
    EXPECT_EQ(fixture.history->getAll().result().size(), 1u);
    // One record left isn't enough: its id shows that the confirmed one was deleted and the other
    // kept.
    EXPECT_NE(fixture.history->getAll().result().front().id, first.id);
}

TEST_F(SettingsWindowTest, AnUnreadableHistoryFolderIsSaidSoAndKeepsItsRecords)
{
    fixture.save("keep me", "Keep me.", 1min);
    ::chmod(fixture.folder.path().c_str(), 0755);
    ::chmod(fixture.historyFolder.c_str(), 0);
    {
        // Root passes over permission bits, so a folder with mode 0 would still be readable in a
        // run as root. The store is therefore made as an ordinary user, and the folder above is
        // opened to 0755 so that this user can get as far as the blocked one.
        ScopedFilesystemUser ordinaryUser;
        fixture.history = std::make_unique<tessivar::TranscriptionHistoryStore>(fixture.historyFolder);
    }
    open();
    choose(SettingsTab::history);
    auto& history = loadedHistory();
    EXPECT_EQ(history.shownContent(), tessivar::HistoryBrowser::Content::unreadable);
    EXPECT_TRUE(history.problemText().contains("could not read its history folder"))
        << history.problemText().toStdString();
    // The page shows no count at all, since the number of records isn't known.
    EXPECT_EQ(history.countText(), "");
    // The window goes first, then the rights come back, because the count below has to list the
    // folder itself.
    view.reset();
    ::chmod(fixture.historyFolder.c_str(), 0700);
    EXPECT_EQ(filesInHistory(), 1u);
}

TEST_F(SettingsWindowTest, PermissionRowsFollowTheirServicesAsTheyComeAndGo)
{
    // Both services refuse before the window opens, so the first look at the rows shows them as
    // missing.
    fixture.accessibility.trusted = false;
    fixture.postedNotifications->status = platform::NotificationAuthorization::denied;
    open();
    choose(SettingsTab::permissions);
    auto& permissions = page<tessivar::PermissionsTab>();
    spinFor(200ms);
    EXPECT_FALSE(permissions.microphoneRow()->isGranted());
    EXPECT_FALSE(permissions.notificationsRow()->isGranted());
    EXPECT_EQ(permissions.bannerText(), "Grant required permissions to enable transcription");

    // The sound server's microphone and the notification service appear.
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.postedNotifications->status = platform::NotificationAuthorization::authorized;
    // Moves the fixture's clock on by one interval to bring about the next check, so the test
    // doesn't wait for it in real time.
    fixture.clock.advance(tessivar::PermissionsTab::recheckInterval);
    ASSERT_TRUE(spinUntil([&] { return permissions.microphoneRow()->isGranted(); }, 5s));
    // Only the microphone's row is waited for. The other row is read straight away, so one check
    // has to update both.
    EXPECT_TRUE(permissions.notificationsRow()->isGranted());
    EXPECT_EQ(permissions.bannerText(), "All required permissions granted");
    EXPECT_FALSE(permissions.accessibilityRow()->isGranted()) << "optional, and still missing";

    // They go again.
    fixture.microphonePermission->permission = platform::RecordPermission::undetermined;
    // The status goes back to not determined and not to denied, so the question can still be put
    // to the user below.
    fixture.postedNotifications->status = platform::NotificationAuthorization::notDetermined;
    fixture.clock.advance(tessivar::PermissionsTab::recheckInterval);
    ASSERT_TRUE(spinUntil([&] { return !permissions.microphoneRow()->isGranted(); }, 5s));
    EXPECT_FALSE(permissions.notificationsRow()->isGranted());

    // A press of Grant asks for notifications and the row shows the answer.
    ASSERT_TRUE(pointAndClick(
        *permissions.notificationsRow()->grantButton(), [&] { return permissions.notificationsRow()->isGranted(); }));
    // Exactly one request: opening the page and the two timed checks must read the status without
    // asking for it.
    EXPECT_EQ(fixture.postedNotifications->requests, 1);
}

} // namespace
