// The desktop pieces of the shell: where the popover goes, and how a second
// start of the program reaches the running one.
#include "Platform/Desktop/PopoverWindow.h"
#include "Platform/Desktop/SingleInstance.h"

#include "Support/DesktopSession.h"
#include "Support/TemporaryDirectory.h"

#include <QFile>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using platform::PopoverWindow;
using platform::SingleInstance;

TEST(PopoverWindow, OpensBesideTheIconAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize size(340, 400);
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

class SingleInstanceTest : public testing::Test {
protected:
    TemporaryDirectory folder;
    QString socket = QString::fromStdString((folder.path() / "tessivar.socket").string());
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsMessageToTheRunningOne)
{
    SingleInstance running(socket);
    std::vector<QString> heard;
    running.onMessage = [&](const QString& message) { heard.push_back(message); };
    ASSERT_EQ(running.claim("show"), SingleInstance::Role::running);
    EXPECT_EQ((std::filesystem::status(socket.toStdString()).permissions() & std::filesystem::perms::others_all),
        std::filesystem::perms::none);

    SingleInstance later(socket);
    EXPECT_EQ(later.claim("open tessivar://settings"), SingleInstance::Role::handedOver);
    SingleInstance third(socket);
    EXPECT_EQ(third.claim("show"), SingleInstance::Role::handedOver);
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }, 5s));
    EXPECT_EQ(heard, (std::vector<QString> { "open tessivar://settings", "show" }));
}

TEST_F(SingleInstanceTest, AStaleSocketIsTakenOverAndAFloodIsCutOff)
{
    {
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
    flood.write(QByteArray(SingleInstance::maximumMessageBytes * 2, 'x'));
    flood.waitForBytesWritten(1000);
    EXPECT_TRUE(spinUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 5s));
    EXPECT_TRUE(heard.empty());
}

} // namespace
