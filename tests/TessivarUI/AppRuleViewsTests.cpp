// The app-specific personas section, the application selector and the rule
// picker over the real application state, driven with clicks and keys: what
// they list, what they store, and what a damaged rules list leaves intact.
#include "Support/DesktopFakes.h"
#include "Support/EventLoop.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/ScrollingList.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Personas/AppRulePickerView.h"
#include "TessivarUI/Personas/AppRuleRow.h"
#include "TessivarUI/Personas/AppRulesPanel.h"
#include "TessivarUI/Personas/AppSelectorView.h"
#include "TessivarUI/Personas/AppSpecificPersonasSection.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tessivar::AppRule;
using tessivar::DetectedApp;
using testing_support::settle;

// Pairs the application's name with the persona text the row shows, as in "Zeta Professional", so
// one comparison covers order, names and captions.
std::vector<std::string> namesOf(const std::vector<tessivar::AppRuleRow*>& rows)
{
    std::vector<std::string> names;
    for (auto* row : rows)
        names.push_back(row->rule().appName + " " + row->personaText().toStdString());
    return names;
}

// Settles after the click so that its effects have arrived before the caller looks. The assertion
// leaves only this helper when the widget is null; the calling test records the failure and goes
// on.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

// Members are built in the order they are declared: the defaults and the login item must come
// before the state made from them, and the workspace before the detection that receives it.
class AppRuleViewsTest : public testing::Test {
protected:
    // The picker in a sheet over the window, as the Personas tab presents it; each close counts.
    tessivar::AppRulePickerView* presentPicker(QWidget& window, DetectedApp app)
    {
        // The member is overwritten at each presentation, so the dismiss closure captures this
        // sheet by value and closes its own, even after another has been presented.
        sheet = new tessivar::ModalSheet(&window);
        auto* picker = new tessivar::AppRulePickerView(std::move(app), *appState, [this, shown = sheet] {
            ++dismissals;
            shown->dismiss();
        });
        // Connects the picker to the sheet, so that keys sent to the sheet, such as Escape and
        // Ctrl+Return, reach the picker's cancel and save.
        picker->answer(*sheet);
        sheet->contentLayout()->addWidget(picker);
        sheet->present();
        settle();
        return picker;
    }

    // The sheet presented last, and the target for the keys the tests send.
    tessivar::ModalSheet* sheet = nullptr;
    int dismissals = 0;
    testing_support::FakeUserDefaults defaults;
    testing_support::FakeLoginItem loginItem;
    // Held by pointer so that a test can put values into the defaults first and then build a new
    // state that reads them.
    std::unique_ptr<tessivar::AppState> appState = std::make_unique<tessivar::AppState>(defaults, loginItem);
    // Shared with the detection below, so a list a test sets here later is the one the selector
    // shows.
    std::shared_ptr<testing_support::FakeWorkspace> workspace = std::make_shared<testing_support::FakeWorkspace>();
    // The identifier and process are our own; a running application that carries them is kept out
    // of the selector.
    tessivar::AppDetectionService detection { workspace, "com.tessivar.Tessivar", 4242 };
};

TEST_F(AppRuleViewsTest, SectionListsRulesByNameWhileDetectionIsOnAndDeletesAsAsked)
{
    // Stored as Zeta, beta, Alpha but shown as Alpha, Zeta, beta. The row indexes below follow the
    // shown order, so row 0 is the rule with id "a", stored last.
    appState->addAppRule({ "z", "org.zeta", "Zeta", std::nullopt, "professional" });
    appState->addAppRule({ "b", "org.beta", "beta", std::nullopt, "none" });
    appState->addAppRule({ "a", "org.alpha", "Alpha", std::nullopt, "deleted-persona" });
    std::vector<AppRule> confirmations;
    std::vector<DetectedApp> edits;
    // The edit and delete callbacks only record what they are given, so whatever changes in the
    // stored rules is the section's own doing.
    tessivar::AppSpecificPersonasSection section(*appState,
        { [] {}, [&](DetectedApp app) { edits.push_back(std::move(app)); },
            [&](AppRule rule) { confirmations.push_back(std::move(rule)); } });
    section.resize(500, 600);
    section.show();
    settle();
    EXPECT_FALSE(section.addRuleButton()->isVisible()) << "detection is off";
    EXPECT_TRUE(section.ruleRows().empty());

    // The click has to write the setting through to the state as well as reveal the rows; the next
    // lines check both.
    click(section.smartDetectionSwitch());
    EXPECT_TRUE(appState->useSmartAppDetection.get());
    EXPECT_TRUE(section.addRuleButton()->isVisible());
    EXPECT_FALSE(section.unreadableRulesMessage()->isVisible());
    EXPECT_EQ(namesOf(section.ruleRows()),
        (std::vector<std::string> { "Alpha Unknown persona", "Zeta Professional", "beta No persona" }));

    // A rule stored without an icon is edited with the fallback symbol.
    click(section.ruleRows().at(1)->editButton());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].bundleId, "org.zeta");
    EXPECT_FALSE(edits[0].icon);

    click(section.ruleRows().at(0)->deleteButton());
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].id, "a");
    EXPECT_EQ(appState->appRules->size(), 3u) << "nothing goes before the alert is confirmed";

    // With the question turned off the section deletes by itself: the callback count stays at 1
    // while Alpha leaves the list.
    appState->showAppRuleDeleteConfirmation = false;
    click(section.ruleRows().at(0)->deleteButton());
    EXPECT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(namesOf(section.ruleRows()), (std::vector<std::string> { "Zeta Professional", "beta No persona" }));

    // Turning detection off empties the shown list only. The two remaining rules must survive for
    // when it is turned on again.
    click(section.smartDetectionSwitch());
    EXPECT_FALSE(appState->useSmartAppDetection.get());
    EXPECT_TRUE(section.ruleRows().empty());
    EXPECT_EQ(appState->appRules->size(), 2u) << "the rules stay stored";
}

TEST_F(AppRuleViewsTest, SectionListScrollsWithinItsHeight)
{
    // Thirty rules are enough to push the list to its greatest height.
    for (int number = 0; number < 30; ++number)
        appState->addAppRule(
            { std::to_string(number), "app." + std::to_string(number), "App " + std::to_string(number), {}, "none" });
    appState->useSmartAppDetection = true;
    tessivar::AppSpecificPersonasSection section(*appState, { [] {}, [](DetectedApp) {}, [](AppRule) {} });
    section.show();
    settle();
    // Every rule still gets its row; only the height of the list around them is capped, and the
    // rest is reached by scrolling.
    EXPECT_EQ(section.ruleRows().size(), 30u);
    EXPECT_EQ(section.ruleList()->height(), tessivar::AppSpecificPersonasSection::listHeightAtMost);
}

TEST_F(AppRuleViewsTest, SelectorListsOtherApplicationsSearchesAndHandsThePickOn)
{
    // The third entry is ourselves, by identifier and process, and must not be offered.
    workspace->running = std::vector<platform::RunningApplication> {
        { "org.zeta", "Zeta", QImage(), 10 },
        { "org.beta", "beta", QImage(), 11 },
        { "com.tessivar.Tessivar", "Tessivar", QImage(), 4242 },
        { "org.alpha", "Alpha", QImage(), 12 },
    };
    appState->addAppRule({ "r", "org.beta", "beta", std::nullopt, "concise" });
    std::vector<DetectedApp> picked;
    tessivar::AppSelectorView selector(
        *appState, detection, [&](DetectedApp app) { picked.push_back(std::move(app)); }, [&] { ++dismissals; });
    selector.show();
    settle();
    // Reads the rows anew at each call, since searching changes which ones there are. The
    // accessible description carries the rule caption, so the text checked is also what a screen
    // reader is given.
    const auto names = [&] {
        std::vector<std::string> shown;
        for (auto* row : selector.applicationRows())
            shown.push_back(row->accessibleName().toStdString() + ": " + row->accessibleDescription().toStdString());
        return shown;
    };
    EXPECT_EQ(
        names(), (std::vector<std::string> { "Alpha: No rule set", "Zeta: No rule set", "beta: Currently: Concise" }));

    // Typed in capitals to show that case is ignored: of the three names only "Zeta" contains
    // "ze".
    QTest::keyClicks(selector.searchField()->lineEdit(), "ZE");
    settle();
    EXPECT_EQ(names(), (std::vector<std::string> { "Zeta: No rule set" }));
    selector.searchField()->lineEdit()->clear();
    settle();
    EXPECT_EQ(selector.applicationRows().size(), 3u);

    // Row 2 is beta, the application that already has a rule; it can be picked all the same.
    click(selector.applicationRows().at(2));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].bundleId, "org.beta");
    click(selector.cancelButton());
    // One dismissal after a pick and a cancel: only Cancel asked to close, so closing after a pick
    // is left to whoever receives it.
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(appState->appRules->size() == 1u) << "the selector stores nothing";
}

TEST_F(AppRuleViewsTest, PickerStartsOnTheRuleAndSavingReplacesItWithOneNewRuleLast)
{
    // The default differs from the rule's persona, so the starting choice shows which of the two
    // it came from.
    appState->selectedPersonaId = std::string("professional");
    appState->addAppRule({ "old", "org.mail", "Mail", std::nullopt, "deleted-persona" });
    appState->addAppRule({ "other", "org.other", "Other", std::nullopt, "none" });
    QWidget window;
    window.show();
    auto* picker = presentPicker(window, { "org.mail", "Mail", std::nullopt });
    EXPECT_EQ(picker->selectedPersonaId(), "deleted-persona") << "the rule's persona, not the default";
    EXPECT_TRUE(picker->showsFallbackIcon());
    // The deleted persona has no option of its own, so none is checked, although the picker still
    // holds its identifier as the selection.
    for (auto* option : picker->options())
        EXPECT_FALSE(option->isChecked()) << option->accessibleName().toStdString();

    // "No persona", then cleanup, professional, concise.
    click(picker->options().at(3));
    EXPECT_EQ(picker->selectedPersonaId(), "concise");
    // Sent to the sheet and not to the picker, which works through the answer() call made in
    // presentPicker.
    QTest::keyClick(sheet, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(dismissals, 1);
    const auto& rules = appState->appRules.get();
    // Still two: saving removed the rule "old" and appended its replacement, so the order is now
    // org.other, org.mail.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].appBundleId, "org.mail");
    EXPECT_EQ(rules[1].personaId, "concise");
    EXPECT_NE(rules[1].id, "old");
    EXPECT_FALSE(rules[1].appIcon);
}

TEST_F(AppRuleViewsTest, PickerCancelsWithEscapeAndStartsANewRuleOnTheDefault)
{
    appState->selectedPersonaId = std::string("cleanup");
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    QWidget window;
    window.show();
    // Escape goes first, so the single rule found after both rounds can only come from the save.
    for (const bool escape : { true, false }) {
        SCOPED_TRACE(escape ? "Escape" : "Save");
        dismissals = 0;
        auto* picker = presentPicker(window, { "org.new", "New", icon });
        EXPECT_EQ(picker->selectedPersonaId(), "cleanup");
        EXPECT_FALSE(picker->showsFallbackIcon());
        // Moves the choice off the default to "No persona" before either ending, so Escape has a
        // change to throw away and Save has to store the later click on cleanup.
        click(picker->options().at(0));
        if (escape) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            click(picker->options().at(1));
            click(picker->saveButton());
        }
        settle();
        EXPECT_EQ(dismissals, 1);
    }
    ASSERT_EQ(appState->appRules->size(), 1u) << "Escape stored nothing";
    EXPECT_EQ(appState->appRules->at(0).personaId, "cleanup");
    EXPECT_TRUE(appState->appRules->at(0).appIcon) << "the icon is kept with the rule";
}

TEST_F(AppRuleViewsTest, PartHandsTheSelectorsPickToThePickerAsksBeforeDeletingAndClosesOnTermination)
{
    workspace->running = std::vector<platform::RunningApplication> { { "org.mail", "Mail", QImage(), 10 } };
    appState->useSmartAppDetection = true;
    appState->addAppRule({ "r1", "org.term", "Term", std::nullopt, "none" });
    appState->addAppRule({ "r2", "org.notes", "Notes", std::nullopt, "none" });
    QWidget window;
    // Parented to the window but deleted by hand at the end. Deleting a child takes it off its
    // parent's list, so the window does not delete it again.
    auto* part = new tessivar::AppRulesPanel(*appState, detection, &window);
    window.resize(500, 500);
    window.show();
    settle();

    click(part->section()->addRuleButton());
    ASSERT_NE(part->selector(), nullptr);
    // One click has to do two things: close the selector and open the picker for the chosen
    // application.
    click(part->selector()->applicationRows().at(0));
    EXPECT_EQ(part->selector(), nullptr) << "the selector closed";
    ASSERT_NE(part->picker(), nullptr);
    QTest::keyClick(part->picker(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(part->picker(), nullptr);

    // Cancel keeps the rule and the box's tick; confirming with the box ticked stops the asking.
    click(part->section()->ruleRows().at(0)->deleteButton());
    ASSERT_NE(part->deleteAlert(), nullptr);
    part->deleteAlert()->setDontAskAgain(true);
    click(part->deleteAlert()->cancelButton());
    // The box was ticked when Cancel was pressed, yet the setting stays on: the tick takes effect
    // only on confirming.
    EXPECT_EQ(appState->appRules->size(), 2u);
    EXPECT_TRUE(appState->showAppRuleDeleteConfirmation.get());
    click(part->section()->ruleRows().at(0)->deleteButton());
    ASSERT_NE(part->deleteAlert(), nullptr);
    // The new alert opens with the tick left by the cancelled one, so confirming it now also turns
    // the question off.
    EXPECT_TRUE(part->deleteAlert()->dontAskAgain());
    click(part->deleteAlert()->confirmButton());
    ASSERT_EQ(appState->appRules->size(), 1u);
    EXPECT_EQ(appState->appRules->at(0).appName, "Term") << "Notes came first by name";
    EXPECT_FALSE(appState->showAppRuleDeleteConfirmation.get());

    click(part->section()->addRuleButton());
    ASSERT_NE(part->selector(), nullptr);
    // An open sheet has to close when the application announces that it is about to end.
    tessivar::NotificationCenter::defaultCenter().post(tessivar::willTerminateNotification);
    settle();
    // Delivers deletions requested with deleteLater now, so the check below does not depend on
    // when the event loop would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(part->selector(), nullptr);

    // A part that goes away (the tab switched) takes its open sheet with it.
    click(part->section()->addRuleButton());
    // A QPointer turns null when its object is destroyed, so it can still be asked after the part,
    // and its selector() accessor, are gone.
    QPointer<tessivar::AppSelectorView> selector = part->selector();
    ASSERT_NE(selector, nullptr);
    delete part;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selector, nullptr);
}

TEST_F(AppRuleViewsTest, ADamagedRulesListIsToldAndKeptAsideWhenANewRuleIsSaved)
{
    // The text breaks off after a key's colon, so it cannot be parsed as a list of rules.
    const platform::DefaultsData damaged { "[{\"id\": \"r1\", \"appBundleId\": " };
    defaults.values.insert_or_assign("appRules", damaged);
    // The fixture's state was made before the damaged value was there; only a new one reads it.
    appState = std::make_unique<tessivar::AppState>(defaults, loginItem);
    appState->useSmartAppDetection = true;
    tessivar::AppSpecificPersonasSection section(*appState, { [] {}, [](DetectedApp) {}, [](AppRule) {} });
    section.show();
    settle();
    EXPECT_TRUE(section.unreadableRulesMessage()->isVisible());

    tessivar::AppRulePickerView picker({ "org.mail", "Mail", std::nullopt }, *appState, [] {});
    // Saved without choosing anything: what matters is that the first write to the list sets the
    // old bytes aside before replacing them.
    picker.save();
    settle();
    EXPECT_EQ(appState->appRules->size(), 1u);
    // The damaged bytes must be found unchanged under a second key, while "appRules" is free for
    // the new list of one rule.
    ASSERT_TRUE(defaults.value("appRules.unreadable"));
    EXPECT_EQ(std::get<platform::DefaultsData>(*defaults.value("appRules.unreadable")).bytes, damaged.bytes);
    EXPECT_TRUE(section.unreadableRulesMessage()->isVisible()) << "the set-aside rules are still not in the list";
}

} // namespace
