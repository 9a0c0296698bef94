// The parts the settings pages share, driven by keys and clicks: the switch,
// the sheet and its keys, the confirmation alert with its box, the search
// field's clear button, the pop-up menu with a value it does not offer, and
// the form section's hairlines following its rows.
#include "Support/EventLoop.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/Divider.h"
#include "TessivarUI/Components/FormSection.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace tessivar;

// A flip by the user emits toggled, while showValue, which brings in the model's value, must not.
// Otherwise showing a stored value would look like a new choice by the user.
TEST(SwitchTest, ClickAndSpaceFlipItAndTheModelsValueDoesNotAnnounceItself)
{
    QWidget window;
    auto* toggle = new Switch(&window);
    window.show();
    QSignalSpy toggled(toggle, &QAbstractButton::toggled);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggled.count(), 2);

    toggle->showValue(true);
    EXPECT_TRUE(toggle->isChecked());
    // The event loop has not run since showValue, so the knob must already be at its end and not
    // on its way there.
    EXPECT_EQ(toggle->knobPosition(), 1.0);
    EXPECT_EQ(toggled.count(), 2);

    // The switch is on at this point, so a click that got through would turn it off.
    toggle->setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
}

// Gives each test a fresh, visible window to present its sheet or alert over.
class SheetTest : public testing::Test {
protected:
    SheetTest() { window.show(); }
    QWidget window;
};

TEST_F(SheetTest, EscapeAsksToCancelAndCtrlReturnToConfirmEvenFromATextEditor)
{
    // The test never deletes the sheet. The QPointer turns null once the sheet is destroyed, which
    // is how the end of its life is observed below.
    QPointer sheet = new ModalSheet(&window, { 300, 200 });
    auto* editor = new QPlainTextEdit;
    sheet->contentLayout()->addWidget(editor);
    int cancels = 0;
    int confirms = 0;
    // With onCancel set, a cancel only calls it and the sheet stays open, so the count can reach
    // two on the same sheet.
    sheet->onCancel = [&] { ++cancels; };
    sheet->onConfirm = [&] { ++confirms; };
    sheet->present();
    editor->setFocus();
    testing_support::settle();

    // The editor has the key first and would normally take Return for itself. The sheet must catch
    // the combination before that; the empty text shows that no line break slipped in.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(editor->toPlainText(), "");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // The window's close request is a cancel too; the presenter decides.
    sheet->close();
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(sheet->isVisible());

    // Only dismiss ends a sheet that has a cancel answer. The object goes later, from the event
    // loop, so the test waits for the pointer to turn null.
    sheet->dismiss();
    testing_support::settleUntil([&] { return sheet.isNull(); });
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(SheetTest, WithoutACancelAnswerEscapeDismissesTheSheet)
{
    QPointer sheet = new ModalSheet(&window, { 300, 200 });
    QSignalSpy dismissed(sheet.data(), &ModalSheet::dismissed);
    sheet->present();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The signal is due during the key press itself, before the event loop runs; the deletion
    // follows later.
    EXPECT_EQ(dismissed.count(), 1);
    testing_support::settleUntil([&] { return sheet.isNull(); });
    EXPECT_TRUE(sheet.isNull());
}

// Every way to answer gets its own alert. Checking both counts catches an alert that answers twice
// as well as one that gives the wrong answer.
TEST_F(SheetTest, AlertAnswersOnceAndKeepsTheBoxForCancelToo)
{
    struct Answer {
        const char* name;
        std::function<void(ConfirmAlert&)> give;
        int confirms;
        int cancels;
    };
    const std::vector<Answer> answers {
        { "Delete clicked", [](ConfirmAlert& alert) { QTest::mouseClick(alert.confirmButton(), Qt::LeftButton); }, 1,
            0 },
        { "Cancel clicked", [](ConfirmAlert& alert) { QTest::mouseClick(alert.cancelButton(), Qt::LeftButton); }, 0,
            1 },
        { "Escape", [](ConfirmAlert& alert) { QTest::keyClick(&alert, Qt::Key_Escape); }, 0, 1 },
        { "Ctrl+Return", [](ConfirmAlert& alert) { QTest::keyClick(&alert, Qt::Key_Return, Qt::ControlModifier); }, 1,
            0 },
        // The focus starts on Cancel: a stray Return destroys nothing.
        { "Return",
            [](ConfirmAlert& alert) {
                // A failed ASSERT returns from this lambda only, so the checks in the loop still
                // run. The box was clicked just before, and Cancel must still have the focus.
                ASSERT_EQ(alert.focusWidget(), alert.cancelButton());
                QTest::keyClick(alert.focusWidget(), Qt::Key_Return);
            },
            0, 1 },
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        QPointer alert
            = new ConfirmAlert({ "Delete Transcription", "This cannot be undone.", "Delete", true, true }, &window);
        int confirms = 0;
        int cancels = 0;
        bool boxAtAnswer = false;
        // The box is read inside the signal, while the alert surely exists. These lambdas hold
        // this pass's locals by reference, so the alert has to be gone before the pass ends, which
        // the wait below sees to.
        QObject::connect(alert, &ConfirmAlert::confirmed, [&] { ++confirms, boxAtAnswer = alert->dontAskAgain(); });
        QObject::connect(alert, &ConfirmAlert::cancelled, [&] { ++cancels, boxAtAnswer = alert->dontAskAgain(); });
        alert->present();
        testing_support::settle();
        // A check box reacts on its mark and label, not on empty space beside them. Clicking 6
        // pixels from the left edge hits the mark however wide the box is laid out.
        QTest::mouseClick(
            alert->dontAskAgainBox(), Qt::LeftButton, {}, QPoint(6, alert->dontAskAgainBox()->height() / 2));
        answer.give(*alert);
        EXPECT_EQ(confirms, answer.confirms);
        EXPECT_EQ(cancels, answer.cancels);
        EXPECT_TRUE(boxAtAnswer);
        testing_support::settleUntil([&] { return alert.isNull(); });
        EXPECT_TRUE(alert.isNull());
    }
}

TEST(SearchFieldTest, TheClearButtonShowsOnlyWithTextAndEmptiesTheField)
{
    SearchField field("Search transcriptions...");
    field.show();
    QSignalSpy changes(&field, &SearchField::textChanged);
    EXPECT_TRUE(field.clearButton()->isHidden());
    QTest::keyClicks(field.lineEdit(), " a");
    EXPECT_FALSE(field.clearButton()->isHidden());
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(field.clearButton()->isHidden());
    // Three changes: the space, the "a" and a single one for the clearing. The space counts like
    // any other character.
    EXPECT_EQ(changes.count(), 3);
}

TEST(MenuPickerTest, AValueItDoesNotOfferShowsNoChoiceAndOnlyThePickIsAnnounced)
{
    MenuPicker picker({ { "Unlimited", 0 }, { "15s", 15 }, { "90s", 90 } });
    QSignalSpy picks(&picker, &MenuPicker::picked);
    picker.showValue(90);
    EXPECT_EQ(picker.currentText(), "90s");
    // 20 is not among the entries, so the 90 shown before must give way to no choice at all,
    // instead of staying or moving to a near value.
    picker.showValue(20);
    EXPECT_EQ(picker.shownValue(), std::nullopt);
    EXPECT_EQ(picks.count(), 0);
    picker.show();
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_Down);
    // From no choice, Down lands on the first entry, whose value is 0. This must be an ASSERT,
    // because reading the first pick from an empty spy would crash.
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.at(0).at(0).toDouble(), 0.0);
}

// Hairlines stand only between visible rows, so there is one fewer than the rows shown: three rows
// give two, two give one and a single row none.
TEST(FormSectionTest, AHiddenRowTakesItsHairlineAlong)
{
    FormSection section("Speech Engine");
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* third = new QWidget;
    for (QWidget* row : { first, second, third })
        section.addRow(row);
    section.show();
    // Counts afresh at each call. isHidden reads the divider's own state, which is what the
    // section switches as rows come and go.
    const auto shownDividers = [&] {
        int shown = 0;
        for (const Divider* divider : section.findChildren<Divider*>())
            shown += divider->isHidden() ? 0 : 1;
        return shown;
    };
    EXPECT_EQ(shownDividers(), 2);
    second->hide();
    EXPECT_EQ(shownDividers(), 1);
    // Only the third row is left, and it must lose the hairline above it although it was never
    // hidden itself. Tying each hairline to its own row alone would leave one here.
    first->hide();
    EXPECT_EQ(shownDividers(), 0);
    second->show();
    EXPECT_EQ(shownDividers(), 1);
}

} // namespace
