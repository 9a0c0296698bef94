// The status item in the test desktop's tray and the popover it opens: the
// popover opens beside the icon, a click on the icon toggles it, and the icon
// follows the recording. Without a tray the popover is an ordinary window.
#include "TessivarCore/Shell/StatusItemPopover.h"

#include "Support/DesktopSession.h"
#include "Support/ManualClock.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using platform::PopoverWindow;
using tessivar::StatusItemPopover;

class StatusItemPopoverTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        content = new QWidget;
        content->resize(340, 400);
    }

    StatusItemPopover::Options options(bool useTray)
    {
        return { .useTray = useTray,
            .clock = clock,
            .icon =
                [this](bool isRecording) {
                    icons.push_back(isRecording);
                    QPixmap drawing(22, 22);
                    drawing.fill(isRecording ? Qt::red : Qt::black);
                    return QIcon(drawing);
                },
            .title = "Tessivar" };
    }

    ManualClock clock;
    std::vector<bool> icons;
    QWidget* content = nullptr; // the popover's own
};

TEST_F(StatusItemPopoverTest, OpensBesideTheIconAndTogglesOnAClick)
{
    StatusItemPopover popover(content, options(true));
    ASSERT_TRUE(popover.statusItem()) << "the test desktop has a tray";
    EXPECT_EQ(popover.popover().style(), PopoverWindow::Style::besideTray);
    // Until the tray has taken the icon in, Qt gives the place of the item's own
    // window, at the origin; the test desktop's tray is at the top right.
    ASSERT_TRUE(spinUntil([&] { return popover.statusItem()->geometry().x() > 0; }, 10s));
    const QRect icon = popover.statusItem()->geometry();

    popover.toggle();
    ASSERT_TRUE(popover.isShown());
    const QWidget* window = popover.popover().window();
    EXPECT_EQ(window->pos(),
        PopoverWindow::position(icon, window->size(), QGuiApplication::screenAt(icon.center())->availableGeometry()));
    popover.toggle();
    EXPECT_FALSE(popover.isShown());

    run("xdotool",
        { "mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()), "click", "1" });
    EXPECT_TRUE(spinUntil([&] { return popover.isShown(); }, 10s)) << "a click on the icon opens it";
    popover.close();

    popover.showRecording(true);
    popover.showRecording(false);
    EXPECT_EQ(icons, (std::vector { false, true, false }));
}

TEST_F(StatusItemPopoverTest, WithoutATrayThePopoverIsAWindowThatOpensAtOnce)
{
    StatusItemPopover popover(content, options(false));
    EXPECT_FALSE(popover.statusItem());
    EXPECT_EQ(popover.popover().style(), PopoverWindow::Style::ordinaryWindow);
    popover.toggle();
    EXPECT_TRUE(popover.isShown()) << "no icon's place to wait for";
    popover.toggle();
    EXPECT_FALSE(popover.isShown());
    popover.showRecording(true);
    popover.removeStatusItem();
    EXPECT_TRUE(icons.empty()) << "no icon to draw";
}

} // namespace
