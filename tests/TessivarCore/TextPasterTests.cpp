#include "TessivarCore/Dictation/TextPaster.h"

#include "Support/DesktopFakes.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::PasteboardContents;
using platform::Selection;

class TextPasterTest : public testing::Test {
protected:
    void paste(const std::string& text)
    {
        auto task = paster.pasteText(text);
        clock.advance(50ms);
        QCoro::waitFor(std::move(task));
    }
    std::optional<std::string> clipboardText() const { return pasteboard.text(Selection::clipboard); }

    // What a user had copied from a browser: rich text, plain text and an image.
    const PasteboardContents copiedFromBrowser { {
        { "text/html", "<b>abc</b>" },
        { "text/plain", "abc" },
        { "image/png", std::string("\x89PNG\r\n\x1a\n\0\0", 10) },
    } };

    testing_support::LogRecorder log;
    testing_support::ManualClock clock;
    testing_support::FakePasteboard pasteboard;
    std::shared_ptr<testing_support::FakeKeyInjector> keys = std::make_shared<testing_support::FakeKeyInjector>();
    testing_support::FakeAccessibilityTrust trust;
    tessivar::TextPaster paster { pasteboard, keys, trust, clock };
};

TEST_F(TextPasterTest, PastesAndPutsBackEveryFormatHalfASecondLater)
{
    pasteboard.write(Selection::clipboard, copiedFromBrowser);
    paste("Grüße, мир");

    ASSERT_EQ(keys->pressed.size(), 1u);
    EXPECT_EQ(keys->pressed[0].description(), "Ctrl+V");
    EXPECT_NE(keys->pressingThreads[0], std::this_thread::get_id())
        << "the main thread must stay free to serve the clipboard";
    EXPECT_EQ(clipboardText(), "Grüße, мир");
    clock.advance(499ms);
    EXPECT_EQ(clipboardText(), "Grüße, мир");
    clock.advance(1ms);
    EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
    EXPECT_TRUE(log.contains("[TextPaster] Clipboard restored"));
}

TEST_F(TextPasterTest, KeepsWhatTheUserCopiedMeanwhile)
{
    pasteboard.writeText(Selection::clipboard, "original");
    paste("dictated");
    pasteboard.writeText(Selection::clipboard, "copied after the paste");
    clock.advance(500ms);
    EXPECT_EQ(clipboardText(), "copied after the paste");
    EXPECT_FALSE(log.contains("Clipboard restored"));
}

TEST_F(TextPasterTest, TwoQuickPastesStillRestoreTheOriginal)
{
    pasteboard.write(Selection::clipboard, copiedFromBrowser);
    paste("first");
    clock.advance(200ms);
    paste("second");
    clock.advance(300ms);
    EXPECT_EQ(clipboardText(), "second") << "the first restore must not undo the second paste";
    clock.advance(250ms);
    EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
    EXPECT_EQ(log.count("Clipboard restored"), 1u);
}

TEST_F(TextPasterTest, AnEmptyPasteboardKeepsTheDictatedText)
{
    paste("dictated");
    clock.advance(1s);
    EXPECT_EQ(clipboardText(), "dictated");
}

TEST_F(TextPasterTest, SelectionTerminalsGetThePrimarySelectionToo)
{
    keys->windowClass = "XTerm";
    pasteboard.writeText(Selection::clipboard, "clipboard before");
    pasteboard.writeText(Selection::primary, "selection before");
    paste("dictated");
    EXPECT_EQ(keys->pressed.at(0).description(), "Shift+Insert");
    EXPECT_EQ(pasteboard.text(Selection::primary), "dictated");
    clock.advance(500ms);
    EXPECT_EQ(pasteboard.text(Selection::primary), "selection before");
    EXPECT_EQ(clipboardText(), "clipboard before");
}

TEST_F(TextPasterTest, RefusesWithoutTrustAndIgnoresEmptyText)
{
    pasteboard.writeText(Selection::clipboard, "original");
    paste("");
    EXPECT_EQ(trust.checks, 0);
    EXPECT_TRUE(log.records().empty());

    trust.trusted = false;
    paste("dictated");
    EXPECT_EQ(clipboardText(), "original");
    EXPECT_TRUE(keys->pressed.empty());
    EXPECT_TRUE(log.contains("[TextPaster] ❌ Cannot paste - accessibility permission not granted"));
}

TEST_F(TextPasterTest, AFailedChordIsReportedWithItsReasonAndStillRestores)
{
    keys->injectable = false;
    keys->refusal = "The keyboard map has no free key to lend to v";
    pasteboard.writeText(Selection::clipboard, "original");
    paste("dictated");
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: FAILED - The keyboard map has no free key to lend to v"));
    clock.advance(500ms);
    EXPECT_EQ(clipboardText(), "original");
}

} // namespace
