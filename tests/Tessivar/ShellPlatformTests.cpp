// The desktop pieces of the shell: where the popover goes, and how a second
// start of the program reaches the running one.
#include "Platform/Desktop/PopoverWindow.h"
#include "Platform/Desktop/SingleInstance.h"

#include "Support/DesktopSession.h"
#include "Support/TemporaryDirectory.h"

#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using platform::PopoverWindow;
using platform::SingleInstance;

TEST(PopoverWindow, OpensBesideTheIconAndStaysOnTheScreen)
{
    // The screen is 1280 by 800 and the popover 340 by 400, so the furthest left edge that keeps
    // it on the screen is 1280 - 340 = 940.
    const QRect screen(0, 0, 1280, 800);
    const QSize size(340, 400);
    // The popover is centred on the icon and then pushed back inside the screen, with a gap of 4
    // to the icon. In the middle case the icon's centre is x 611, and 611 - 170 = 441; at the top
    // right 1252 - 170 = 1082 is cut to 940. Below a top icon y is 24 + 4 = 28, above a bottom one
    // 776 - 4 - 400 = 372. A null anchor gives the top right corner.
    const std::tuple<const char*, QRect, QPoint> cases[] = {
        { "tray at the top right", QRect(1240, 0, 24, 24), QPoint(940, 28) },
        { "tray in the middle of the top", QRect(600, 0, 24, 24), QPoint(441, 28) },
        { "tray at the bottom left", QRect(0, 776, 24, 24), QPoint(0, 372) },
        { "unknown place", QRect(), QPoint(940, 0) },
    };
    for (const auto& [name, anchor, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PopoverWindow::position(anchor, size, screen), expected);
    }
}

TEST(PopoverWindow, KnowsThePressOfTheShortcut)
{
    const platform::KeyCombination chord { "space",
        platform::modifiers({ platform::Modifier::control, platform::Modifier::alt }) };
    const auto controlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool expected;
    };
    // Modifiers must match exactly, one short or one more fails, except that the keypad flag is
    // ignored. An auto-repeated press does not count, so holding the chord down triggers it once.
    const Case cases[] = {
        { "the chord", Qt::Key_Space, controlAlt, false, true },
        { "from the keypad's side", Qt::Key_Space, controlAlt | Qt::KeypadModifier, false, true },
        { "a modifier short", Qt::Key_Space, Qt::AltModifier, false, false },
        { "a modifier more", Qt::Key_Space, controlAlt | Qt::ShiftModifier, false, false },
        { "another key", Qt::Key_V, controlAlt, false, false },
        { "held down", Qt::Key_Space, controlAlt, true, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QKeyEvent event(QEvent::KeyPress, test.key, test.modifiers, QString(), test.autoRepeat);
        EXPECT_EQ(PopoverWindow::isPressOf(chord, event), test.expected);
    }
}

TEST(PopoverWindow, HandsTheShortcutOnWhileItHoldsTheKeyboard)
{
    auto* content = new QWidget;
    content->resize(200, 100);
    auto* button = new QPushButton("Record", content);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    PopoverWindow popover(content, PopoverWindow::Style::besideTray, "Tessivar");
    int presses = 0;
    const platform::KeyCombination chord { "space",
        platform::modifiers({ platform::Modifier::control, platform::Modifier::alt }) };
    // The chord is passed as a callable returning an optional, so the popover asks for the
    // shortcut instead of keeping a fixed one, and there may be none.
    popover.forwardShortcut([&] { return std::optional(chord); }, [&] { ++presses; });
    popover.show(QRect());
    // A focused push button is clicked by Space, which is also the chord's key. Without the focus
    // the check on clicks below would prove little.
    button->setFocus();

    QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0) << "the focused button must not take the shortcut's Space";
    // Space without the modifiers is not the chord, so it must still reach the button and leave
    // the presses at 1.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 1);
    // Closing must end the forwarding: the same chord sent to the same button no longer raises the
    // count.
    popover.close();
    QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(presses, 1) << "a closed popover holds no keyboard";
}

class SingleInstanceTest : public testing::Test {
protected:
    TemporaryDirectory folder;
    // Built from the folder's path, so it must stay declared after the folder. Each test gets a
    // new fixture and with it a socket path of its own.
    QString socket = QString::fromStdString((folder.path() / "tessivar.socket").string());
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsMessageToTheRunningOne)
{
    SingleInstance running(socket);
    std::vector<QString> heard;
    // Set before the claim, so that a handler is in place from the moment another start can
    // connect.
    running.onMessage = [&](const QString& message) { heard.push_back(message); };
    ASSERT_EQ(running.claim("show"), SingleInstance::Role::running);
    // Other users get no read, write or execute bit on the socket file. The group's bits are not
    // checked here.
    EXPECT_EQ((std::filesystem::status(socket.toStdString()).permissions() & std::filesystem::perms::others_all),
        std::filesystem::perms::none);

    SingleInstance later(socket);
    EXPECT_EQ(later.claim("open tessivar://settings"), SingleInstance::Role::handedOver);
    SingleInstance third(socket);
    EXPECT_EQ(third.claim("show"), SingleInstance::Role::handedOver);
    // Both later claims have already returned, but the messages are counted only after the event
    // loop has run, hence the spin.
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }, 5s));
    // Messages arrive unchanged and in the order of the starts. The running instance's own "show"
    // is not among them, since a claim that wins sends nothing to itself.
    EXPECT_EQ(heard, (std::vector<QString> { "open tessivar://settings", "show" }));
}

TEST_F(SingleInstanceTest, AStaleSocketIsTakenOverAndAFloodIsCutOff)
{
    {
        // The block ends this instance before the leftover file is made, so nobody answers on the
        // path when the next one claims it.
        SingleInstance crashed(socket);
        ASSERT_EQ(crashed.claim("show"), SingleInstance::Role::running);
    }
    // A socket file left behind by a copy that did not end cleanly.
    ASSERT_TRUE(QFile(socket).open(QIODevice::WriteOnly));
    SingleInstance next(socket);
    std::vector<QString> heard;
    next.onMessage = [&](const QString& message) { heard.push_back(message); };
    EXPECT_EQ(next.claim("show"), SingleInstance::Role::running);

    QLocalSocket flood;
    flood.connectToServer(socket);
    ASSERT_TRUE(flood.waitForConnected(1000));
    // Twice the limit in one write, so the limit is passed whatever the size of the pieces in
    // which the bytes arrive.
    flood.write(QByteArray(SingleInstance::maximumMessageBytes * 2, 'x'));
    flood.waitForBytesWritten(1000);
    // The test never disconnects this client, so reaching the unconnected state means the instance
    // dropped it.
    EXPECT_TRUE(spinUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 5s));
    // The oversized message is discarded whole; its first part is not passed to the handler
    // either.
    EXPECT_TRUE(heard.empty());
}

} // namespace
