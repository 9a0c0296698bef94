// The popover's recent list under the real pointer of the test desktop, in the
// window the tray opens: whatever the rows do while the pointer rests on them
// (expand, scroll, arrive, show or hide their copy button under it), exactly
// the row under the pointer is highlighted, and the widgets go quiet.
#include "Platform/Desktop/PopoverWindow.h"
#include "Support/DesktopSession.h"
#include "Support/RecordingPopoverController.h"
#include "Support/ViewFixture.h"
#include "TessivarCore/Shell/MenuBarHelper.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/SymbolLabel.h"
#include "TessivarUI/Popover/MenuBarView.h"
#include "TessivarUI/Popover/ModernRecordingButton.h"
#include "TessivarUI/Popover/TranscriptRow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const std::string longText = "A dictation long enough to wrap onto a third line, so that its row can be expanded "
                             "to show every word of it, which the list then has to make room for.";

void screenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("TESSIVAR_SCREENSHOTS");
    if (!folder.isEmpty())
        run("import", { "-window", "root", QDir(folder).filePath(QString::fromStdString(name) + ".png") });
}

tessivar::TranscriptItem item(std::string text, std::optional<std::string> original = std::nullopt)
{
    return { std::move(text), std::move(original), std::string("professional"), std::chrono::system_clock::now(), 4 };
}

// Counts the enter and leave events that reach the popover's widgets.
class CrossingCounter final : public QObject {
public:
    explicit CrossingCounter(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    int crossings = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const auto type = event->type();
        const bool crossing = type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter
            || type == QEvent::HoverLeave;
        if (auto* widget = qobject_cast<QWidget*>(receiver); crossing && widget && widget->window() == m_window)
            ++crossings;
        return false;
    }

private:
    QWidget* m_window;
};

class PopoverPointerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        tessivar::MenuBarHelper::setDelegate(&controller);
        fixture.appState->recentTranscripts = std::vector { item("The fourth and newest"), item(longText),
            item("Kindly, the third one.", "the third one"), item("First\nof all") };
        auto* view = new tessivar::MenuBarView(*fixture.appState, *fixture.engine, fixture.permissions,
            { fixture.pasteboard, fixture.clock, [] { return std::chrono::system_clock::now(); }, [] {},
                [] { return std::optional<platform::KeyCombination>(); } });
        m_view = view;
        popover
            = std::make_unique<platform::PopoverWindow>(view, platform::PopoverWindow::Style::besideTray, "Tessivar");
        popover->show(QRect(900, 0, 24, 24));
        ASSERT_TRUE(spinUntil([&] { return popover->window()->isVisible() && rows().size() == 4; }, 10s));
        spinFor(300ms);
        counter = std::make_unique<CrossingCounter>(popover->window());
    }
    void TearDown() override { tessivar::MenuBarHelper::setDelegate(nullptr); }

    std::vector<tessivar::TranscriptRow*> rows() const { return m_view->transcriptRows(); }
    QScrollArea* list() const { return m_view->findChild<QScrollArea*>(); }

    // Where the pointer rests on a row: its chevron, its text, its copy button's place.
    enum class Spot { chevron, text, copyButton };
    static QPoint spotOf(const tessivar::TranscriptRow& row, Spot spot)
    {
        switch (spot) {
        case Spot::chevron: return row.chevron()->mapToGlobal(row.chevron()->rect().center());
        case Spot::copyButton: {
            const QRect button = row.copyButton()->geometry();
            return row.rowSurface()->mapToGlobal(button.center());
        }
        case Spot::text: break;
        }
        return row.rowSurface()->mapToGlobal(QPoint(row.rowSurface()->width() / 2, row.rowSurface()->height() / 2));
    }

    void movePointer(QPoint to)
    {
        run("xdotool", { "mousemove", QString::number(to.x()), QString::number(to.y()) });
        spinUntil([&] { return QCursor::pos() == to; }, 5s);
    }
    void click() { run("xdotool", { "click", "1" }); }
    void scrollDown(int steps) { turnWheel("5", steps); }
    void turnWheel(const QString& button, int steps)
    {
        for (int step = 0; step < steps; ++step)
            run("xdotool", { "click", button });
    }

    // Turns the wheel over the list until the spot of the row is in view.
    QPoint bringIntoView(const tessivar::TranscriptRow& row, Spot spot)
    {
        const QWidget* viewport = list()->viewport();
        for (int step = 0; step < 20 && !isInView(spotOf(row, spot)); ++step) {
            const bool below = spotOf(row, spot).y() > viewport->mapToGlobal(viewport->rect().center()).y();
            movePointer(viewport->mapToGlobal(viewport->rect().center()));
            turnWheel(below ? "5" : "4", 1);
            spinFor(50ms);
        }
        return spotOf(row, spot);
    }
    bool isInView(QPoint point) const
    {
        const QWidget* viewport = list()->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(point);
    }
    // The row whose upper part is under the pointer and inside the list's view.
    tessivar::TranscriptRow* rowUnderPointer() const
    {
        const QPoint pointer = QCursor::pos();
        if (!isInView(pointer))
            return nullptr;
        for (auto* row : rows()) {
            const QWidget* surface = row->rowSurface();
            if (QRect(surface->mapToGlobal(QPoint(0, 0)), surface->size()).contains(pointer))
                return row;
        }
        return nullptr;
    }
    bool highlightFollowsPointer() const
    {
        const auto* under = rowUnderPointer();
        for (const auto* row : rows()) {
            if (row->isHovered() != (row == under))
                return false;
        }
        return !under || under->copyButton()->isVisible();
    }
    // The highlight is on the row under the pointer, and stays there while the
    // widgets have nothing more to say.
    void expectSettled(const std::string& where)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(popover->window()->isVisible()) << "the popover is still open";
        EXPECT_TRUE(spinUntil([&] { return highlightFollowsPointer(); }, 5s));
        spinFor(100ms);
        counter->crossings = 0;
        testing_support::settle(50);
        EXPECT_EQ(counter->crossings, 0) << "the widgets under a still pointer go quiet";
        EXPECT_TRUE(highlightFollowsPointer());
    }
    void visitEveryRow(const std::string& when)
    {
        static constexpr std::pair<Spot, const char*> spots[]
            = { { Spot::chevron, "chevron" }, { Spot::text, "text" }, { Spot::copyButton, "copy button" } };
        for (std::size_t index = 0; index < rows().size(); ++index) {
            for (const auto& [spot, name] : spots) {
                movePointer(bringIntoView(*rows()[index], spot));
                expectSettled(when + ", row " + std::to_string(index) + ", " + name);
            }
        }
    }

    ViewFixture fixture;
    RecordingPopoverController controller;
    tessivar::MenuBarView* m_view = nullptr;
    std::unique_ptr<platform::PopoverWindow> popover;
    std::unique_ptr<CrossingCounter> counter;
};

TEST_F(PopoverPointerTest, TheHighlightFollowsThePointerWhileRowsExpandScrollAndArrive)
{
    visitEveryRow("at rest");

    // Expand the long row and the persona's row under the pointer, then scroll to the end.
    for (const std::size_t expanded : { std::size_t(1), std::size_t(2) }) {
        movePointer(bringIntoView(*rows()[expanded], Spot::text));
        click();
        ASSERT_TRUE(spinUntil([&] { return rows()[expanded]->isExpanded(); }, 5s));
        expectSettled("row " + std::to_string(expanded) + " expanded under the pointer");
    }
    movePointer(bringIntoView(*rows()[3], Spot::text));
    scrollDown(10);
    expectSettled("scrolled to the end");
    visitEveryRow("expanded and scrolled");

    // The right end of the last row: its copy button takes the last row's text.
    movePointer(bringIntoView(*rows().back(), Spot::copyButton));
    expectSettled("on the last copy button");
    screenshot("popover-pointer-on-the-last-copy-button");
    click();
    expectSettled("after the copy");
    EXPECT_EQ(fixture.pasteboard.text(platform::Selection::clipboard), rows().back()->transcript().text);

    // New dictations arrive while the pointer rests on a copy button, until the list is full.
    for (int arrival = 0; arrival < 8; ++arrival) {
        movePointer(bringIntoView(*rows()[1], Spot::copyButton));
        fixture.appState->recentTranscripts.modify([&](auto& items) {
            items.insert(items.begin(), item(arrival % 2 ? longText : "Arrived " + std::to_string(arrival)));
        });
        expectSettled("arrival " + std::to_string(arrival));
    }
    visitEveryRow("a full list");
    screenshot("popover-pointer-on-a-full-list");
    EXPECT_EQ(rows().size(), tessivar::MenuBarView::listedTranscripts);

    // Collapsing the row under the pointer moves the rows below it up under it.
    for (auto* row : rows()) {
        if (!row->isExpanded())
            continue;
        movePointer(bringIntoView(*row, Spot::chevron));
        click();
        expectSettled("collapsed under the pointer");
    }
    const QWidget* header = m_view->recordButton();
    movePointer(header->mapToGlobal(header->rect().center()));
    expectSettled("off the list");
    movePointer(bringIntoView(*rows()[0], Spot::text));
    expectSettled("back on the list");
    const QRect window = popover->window()->frameGeometry();
    movePointer(QPoint(window.left() - 40, window.bottom() + 40));
    expectSettled("outside the popover");
}

} // namespace
