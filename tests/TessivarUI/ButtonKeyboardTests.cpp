// Our buttons under the keyboard alone: Tab reaches each, Return, Enter and
// Space press it once, a disabled one stays unpressed, and the focus ring
// shows for focus that Tab brought and not for a click's.
#include "TessivarUI/Components/ButtonPainting.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tessivar::SecondaryButton;

// Shows one button of each kind in a column and counts the clicked signals of each. The layout
// gives the buttons to the window, which deletes them; the vector only points at them.
class ButtonKeyboardTest : public testing::Test {
protected:
    ButtonKeyboardTest()
    {
        auto* column = new QVBoxLayout(&window);
        buttons = { new tessivar::PrimaryButton("Allow microphone access"),
            new SecondaryButton("Previous", SecondaryButton::bordered(13)),
            new SecondaryButton("Skip for now", SecondaryButton::plain(tessivar::Tone::secondary, 13)),
            new tessivar::ModernRecordingButton };
        for (QAbstractButton* button : buttons) {
            column->addWidget(button);
            // The map starts a button at 0 the first time it is asked about, so one that was never
            // pressed reads as 0.
            QObject::connect(button, &QAbstractButton::clicked, [this, button] { ++presses[button]; });
        }
        window.show();
        // A widget gets the keyboard focus only in the active window, so this comes before
        // setFocus.
        QApplication::setActiveWindow(&window);
        buttons.front()->setFocus(Qt::OtherFocusReason);
    }

    // Tabs from the focused control until the button has the focus.
    void tabTo(QAbstractButton* button)
    {
        // Asks for the focus widget again at each step, because Tab moves it. Eight presses go
        // round the four buttons twice, so a button that Tab cannot reach fails the assertion
        // instead of looping forever.
        for (int press = 0; press < 8 && QApplication::focusWidget() != button; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button) << button->text().toStdString();
    }

    QWidget window;
    std::vector<QAbstractButton*> buttons;
    std::map<QAbstractButton*, int> presses;
};

TEST_F(ButtonKeyboardTest, ReturnEnterAndSpacePressTheFocusedButtonOnce)
{
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Key> keys { { "Return", Qt::Key_Return, Qt::NoModifier },
        { "Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier }, { "Space", Qt::Key_Space, Qt::NoModifier } };
    // From the last one, so that each button, the last too, is reached by Tab.
    buttons.back()->setFocus(Qt::OtherFocusReason);
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        tabTo(button);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.name);
            // Compared with the count just before, since the three keys add up on one button: 0,
            // 1, 2, 3.
            const int before = presses[button];
            QTest::keyClick(button, key.key, key.modifiers);
            EXPECT_EQ(presses[button], before + 1);
        }
        EXPECT_EQ(QApplication::focusWidget(), button) << "pressing keeps the focus";
    }
    int total = 0;
    for (const auto& [button, count] : presses)
        total += count;
    // Four buttons times three keys make 12. A key that also pressed another button would pass the
    // check inside the loop but raise this sum.
    EXPECT_EQ(total, static_cast<int>(buttons.size() * keys.size())) << "only the focused button is pressed";
}

TEST_F(ButtonKeyboardTest, ADisabledButtonIgnoresReturnAndCtrlReturnIsNotAPress)
{
    // The constructor left the focus here. Ctrl+Return is tried while the button is still enabled,
    // so only the modifier can be what stops it.
    QAbstractButton* button = buttons.front();
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(presses[button], 0);
    button->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(presses[button], 0);
}

TEST_F(ButtonKeyboardTest, TheRingMarksFocusThatTabBroughtAndNotAClick)
{
    // The focus starts on the first button, so at least one Tab is needed to get here and the
    // focus has Tab as its reason.
    QAbstractButton* target = buttons[1];
    tabTo(target);
    EXPECT_TRUE(tessivar::showsFocusRing(*target));
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_FALSE(tessivar::showsFocusRing(*target)) << "the focus left it";
    // The same button takes the focus again, this time by mouse; only the way it arrived differs
    // from the first check.
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), target);
    EXPECT_FALSE(tessivar::showsFocusRing(*target)) << "a click's focus draws no ring";
}

} // namespace
