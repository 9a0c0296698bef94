// Every page, sheet and alert of the settings window, drawn in the light and
// the dark appearance at 1x and 2x on the test desktop's X server, with long
// texts and names and with empty lists, each checked for texts that do not fit.
#include "Support/SettingsViewFixture.h"
#include "Support/ViewGallery.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/GroupedForm.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Settings/GeneralSettingsTab.h"
#include "TessivarUI/Settings/HistoryRecordCard.h"
#include "TessivarUI/Settings/HistorySettingsSheet.h"
#include "TessivarUI/Settings/HistoryTab.h"
#include "TessivarUI/Settings/PermissionsTab.h"

#include <QCoroTask>
#include <QScrollBar>
#include <QTest>

#include <fstream>

namespace {

using namespace std::chrono_literals;
using tessivar::SettingsTab;
using testing_support::GalleryTest;
using testing_support::SettingsViewFixture;

// The four literals join into one string, so each piece but the last ends in a space to keep the
// words apart. One record carries it as both its raw and its processed text, so both boxes of a
// card have to wrap it.
const std::string longText = "The quarterly numbers look better than expected, mostly because the new pricing took "
                             "effect in March and churn dropped by almost a third compared with last year. We should "
                             "write this up for the board, with the caveat that two large customers renewed early "
                             "and the summer is always slower, so the second half will not look the same at all.";

// One row of the page table. `arrange` changes the fixture before the view exists, `tab` is opened
// afterwards, and `name` labels both the failure trace and the picture. `scrolledToEnd` has a
// default, so a row that wants the top of the page leaves it out.
struct SettingsShot {
    const char* name;
    SettingsTab tab;
    std::function<void(SettingsViewFixture&)> arrange;
    bool scrolledToEnd = false;
};

// Twelve transcripts are more than the ten the speed caption counts up to: 25 sessions still read
// "Based on last 10 sessions", while 4 read "Based on last 4 sessions".
void readyWithSpeed(SettingsViewFixture& fixture)
{
    fixture.microphonePermission->permission = platform::RecordPermission::granted;
    fixture.engine->isModelsReady = true;
    fixture.appState->autoPasteEnabled = true;
    fixture.appState->silenceTimeoutSeconds = 45.0;
    std::vector<tessivar::TranscriptItem> items;
    for (int index = 0; index < 12; ++index)
        items.push_back({ "one two three four five six seven eight nine ten eleven twelve", std::nullopt, std::nullopt,
            std::chrono::system_clock::now(), 6.0 });
    // Built first and assigned whole, so the property changes once and not twelve times.
    fixture.appState->recentTranscripts = items;
}

// Four records that differ in what a card has to show: both names, a long application name without
// a persona, neither name, and a persona without an application. The second has the same raw and
// processed text.
void records(SettingsViewFixture& fixture)
{
    fixture.save("lets move the uh design review to thursday afternoon",
        "Let's move the design review to Thursday afternoon.", 2min, "Mail", "Professional");
    fixture.save(longText, longText, 90min, "A text editor with a remarkably long application name indeed");
    fixture.save("buy oat milk", "Buy oat milk.", 26h);
    // The empty application holds its place in the argument list, so that the persona after it can
    // be given.
    fixture.save("short", "Short.", 30h, std::nullopt, "Concise");
}

TEST_F(GalleryTest, SettingsPages)
{
    const std::vector<SettingsShot> shots {
        { "settings-general", SettingsTab::general, [](SettingsViewFixture&) {} },
        { "settings-general-ready", SettingsTab::general, readyWithSpeed },
        { "settings-general-ready-end", SettingsTab::general, readyWithSpeed, true },
        { "settings-general-model-error", SettingsTab::general,
            [](SettingsViewFixture& fixture) {
                // The error is set directly, so the picture needs no failing download and its text
                // is long enough to wrap.
                fixture.engine->engineError = std::string("Model download failed: the model hub could not be reached "
                                                          "because the network is down or a proxy refused it");
            } },
        { "settings-personas-placeholder", SettingsTab::personas, [](SettingsViewFixture&) {} },
        { "settings-history-empty", SettingsTab::history, [](SettingsViewFixture&) {} },
        { "settings-history-records", SettingsTab::history, records },
        { "settings-history-unreadable", SettingsTab::history,
            [](SettingsViewFixture& fixture) {
                // A file where the folder should be cannot be listed, not even by root.
                std::ofstream(fixture.folder / "Blocked") << "not a folder";
                // The store has to be replaced here, before the view is made from the fixture's
                // services.
                fixture.history = std::make_unique<tessivar::TranscriptionHistoryStore>(fixture.folder / "Blocked");
            } },
        { "settings-permissions-missing", SettingsTab::permissions,
            [](SettingsViewFixture& fixture) {
                fixture.postedNotifications->status = platform::NotificationAuthorization::denied;
                fixture.accessibility.trusted = false;
            } },
        { "settings-permissions-granted", SettingsTab::permissions,
            [](SettingsViewFixture& fixture) {
                fixture.microphonePermission->permission = platform::RecordPermission::granted;
                fixture.accessibility.trusted = true;
            } },
    };
    for (const SettingsShot& shot : shots) {
        // Adds the shot's name to each failure below, since all rows share the same lines of code.
        SCOPED_TRACE(shot.name);
        // A fresh fixture for each row keeps one arrangement out of the next. The view is declared
        // later and so destroyed first, while the state it was built over still exists.
        SettingsViewFixture fixture;
        shot.arrange(fixture);
        auto view = fixture.makeView();
        view->resize(tessivar::TabbedSettingsView::minimumContentSize);
        view->show();
        view->selectTab(shot.tab);
        // Waits for the permission check to end, so that the page is drawn with the arranged
        // statuses and not with those from before the check.
        QCoro::waitFor(fixture.permissions.checkPermissions());
        // The cast gives null on the other pages, which skip this wait. Without it the history
        // could be photographed while still loading.
        if (auto* history = qobject_cast<tessivar::HistoryTab*>(view->currentPage()))
            SettingsViewFixture::settleUntil([&] { return !history->browser().isLoading(); });
        SettingsViewFixture::settle();
        // Scrolling comes after settling because the scroll bar's maximum depends on the finished
        // layout. A page without a grouped form gives null and stays as it is.
        if (auto* form = view->currentPage()->findChild<tessivar::GroupedForm*>(); form && shot.scrolledToEnd)
            form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        photograph(*view, shot.name);
    }
}

// One window goes through the whole chain: sheet, clear alert, cancel, delete alert. Each
// assertion before a photograph stops the test before a missing sheet or alert would be
// dereferenced.
TEST_F(GalleryTest, SettingsSheetsAndAlerts)
{
    SettingsViewFixture fixture;
    records(fixture);
    fixture.appState->historyRetentionDays = 90;
    auto view = fixture.makeView();
    view->resize(tessivar::TabbedSettingsView::minimumContentSize);
    view->show();
    view->selectTab(SettingsTab::history);
    auto* history = qobject_cast<tessivar::HistoryTab*>(view->currentPage());
    SettingsViewFixture::settleUntil([&] { return !history->browser().isLoading(); });

    QTest::mouseClick(history->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(history->settingsSheet());
    photograph(*history->settingsSheet(), "settings-history-sheet");
    // The sheet stays open while the stored value changes, so the second picture also depends on
    // its caption following the state: 90 names a number of days, 0 says the transcriptions are
    // kept.
    fixture.appState->historyRetentionDays = 0;
    photograph(*history->settingsSheet(), "settings-history-sheet-unlimited");
    QTest::mouseClick(history->settingsSheet()->clearAllButton(), Qt::LeftButton);
    ASSERT_TRUE(history->clearConfirmation());
    photograph(*history->clearConfirmation(), "settings-history-clear-alert");
    // Cancelled and not confirmed, because the delete alert below still needs a record with a
    // card.
    history->clearConfirmation()->requestCancel();

    ASSERT_FALSE(history->cards().empty());
    QTest::mouseClick(history->cards().front()->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(history->cards().front()->deleteConfirmation());
    photograph(*history->cards().front()->deleteConfirmation(), "settings-history-delete-alert");

    // This alert is built directly, without a page that would ask the question. It is declared
    // after the view it is given, so it is destroyed first.
    tessivar::ConfirmAlert withBox({ "Delete A persona with a very long name that goes on and on?",
                                       "This action cannot be undone", "Delete", true, true },
        view.get());
    withBox.present();
    photograph(withBox, "settings-alert-with-box");
}

} // namespace
