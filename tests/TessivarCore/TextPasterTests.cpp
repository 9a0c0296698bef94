/*
 * Drives the paster against a fake pasteboard, key injector and trust check, with time moved by
 * hand. A paste puts the text on the clipboard, presses a paste chord and, half a second later,
 * puts back what was there before, unless the user has copied something since. The tests step the
 * clock to either side of that delay and compare the pasteboard, the recorded keys and the log.
 * They also cover the ways out: no trust, empty text, a failed chord, and a pasteboard owner that
 * stays silent, where the text is typed instead.
 */
#include "TessivarCore/Dictation/TextPaster.h"

#include "Support/DesktopFakes.h"
#include "Support/EventLoop.h"
#include "Support/LogRecorder.h"
#include "Support/ManualClock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::PasteboardContents;
using platform::Selection;

// The paster is built from the fakes above it, so it must stay the last member: members are
// constructed in order and destroyed in reverse.
class TextPasterTest : public testing::Test {
protected:
    void paste(const std::string& text)
    {
        // The clock is manual, so a wait inside the paste ends only when the test advances it. The
        // advance has to come before waitFor, which would otherwise block on a wait that nobody
        // ends.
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
    // The delay counts from the end of the paste, after the 50 ms that the helper has already
    // spent: at 499 ms the text is still there, at 500 ms it is gone.
    clock.advance(499ms);
    EXPECT_EQ(clipboardText(), "Grüße, мир");
    clock.advance(1ms);
    // Compares the whole set of formats, including image bytes that contain zeros, so a restore of
    // the plain text alone would not pass.
    EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
    EXPECT_TRUE(log.contains("[TextPaster] Clipboard restored"));
}

TEST_F(TextPasterTest, KeepsWhatTheUserCopiedMeanwhile)
{
    pasteboard.writeText(Selection::clipboard, "original");
    paste("dictated");
    // The clipboard no longer holds the pasted text when the restore falls due, so the restore is
    // dropped and nothing is logged for it.
    pasteboard.writeText(Selection::clipboard, "copied after the paste");
    clock.advance(500ms);
    EXPECT_EQ(clipboardText(), "copied after the paste");
    EXPECT_FALSE(log.contains("Clipboard restored"));
}

TEST_F(TextPasterTest, TwoQuickPastesStillRestoreTheOriginal)
{
    pasteboard.write(Selection::clipboard, copiedFromBrowser);
    paste("first");
    // With each paste taking 50 ms, the first ends at 50 and its restore would be due at 550. The
    // second ends at 300 and its restore is due at 800.
    clock.advance(200ms);
    paste("second");
    // Now at 600 ms, past the first due time only.
    clock.advance(300ms);
    EXPECT_EQ(clipboardText(), "second") << "the first restore must not undo the second paste";
    // Now at 850 ms. What comes back is the browser's content and not "first", so the second paste
    // must not take the first one's text for the user's original.
    clock.advance(250ms);
    EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
    EXPECT_EQ(log.count("Clipboard restored"), 1u);
}

TEST_F(TextPasterTest, AnEmptyPasteboardKeepsTheDictatedText)
{
    paste("dictated");
    // Nothing was there to put back, so even well past the half second the text stays instead of
    // the clipboard being emptied.
    clock.advance(1s);
    EXPECT_EQ(clipboardText(), "dictated");
}

TEST_F(TextPasterTest, SelectionTerminalsGetThePrimarySelectionToo)
{
    // The window class decides the chord. XTerm gets Shift+Insert, which there inserts the primary
    // selection, so both selections are written and both must be restored.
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
    // Empty text returns before the trust check and leaves no log entry.
    EXPECT_EQ(trust.checks, 0);
    EXPECT_TRUE(log.records().empty());

    trust.trusted = false;
    paste("dictated");
    // Without trust the paster stops before it writes, so there is nothing to restore.
    EXPECT_EQ(clipboardText(), "original");
    EXPECT_TRUE(keys->pressed.empty());
    EXPECT_TRUE(log.contains("[TextPaster] ❌ Cannot paste - accessibility permission not granted"));
}

TEST_F(TextPasterTest, AFailedChordIsReportedAndStillRestores)
{
    // The text is already on the clipboard when the chord fails, so the restore has to run on this
    // path too.
    keys->injectable = false;
    pasteboard.writeText(Selection::clipboard, "original");
    paste("dictated");
    EXPECT_TRUE(log.contains("[TextPaster] Paste simulation: FAILED"));
    clock.advance(500ms);
    EXPECT_EQ(clipboardText(), "original");
}

// An owner that does not answer holds what cannot be saved: the text is typed
// instead, and the pasteboard keeps all it held.
TEST_F(TextPasterTest, TypesWhenAnOwnerDoesNotAnswerAndLeavesThePasteboardAsItWas)
{
    struct Case {
        const char* name;
        const char* window;
        Selection silent;
    };
    const Case cases[] {
        { "editor, clipboard silent", "mousepad", Selection::clipboard },
        { "terminal, clipboard silent", "XTerm", Selection::clipboard },
        { "terminal, selection silent", "XTerm", Selection::primary },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        keys->windowClass = testCase.window;
        // The injector's records last across the cases, so they are emptied for each one.
        keys->pressed.clear();
        keys->typed.clear();
        pasteboard.write(Selection::clipboard, copiedFromBrowser);
        pasteboard.writeText(Selection::primary, "selected");
        // Set after the writes, so the formats are in place and only the paster's reading of this
        // selection goes unanswered.
        pasteboard.silent = { testCase.silent };
        // The log also spans the cases, so success is judged by one more entry, not by mere
        // presence.
        const size_t typedBefore = log.count("[TextPaster] Typing: SUCCESS");

        paste("dictated");
        // Long enough for a restore to have run, which shows that none altered the pasteboard
        // either.
        clock.advance(1s);
        EXPECT_TRUE(keys->pressed.empty());
        EXPECT_EQ(keys->typed, std::vector<std::string> { "dictated" });
        EXPECT_EQ(log.count("[TextPaster] Typing: SUCCESS"), typedBefore + 1);
        EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
        EXPECT_EQ(pasteboard.text(Selection::primary), "selected");
    }
    EXPECT_TRUE(log.contains("[TextPaster] The clipboard cannot be saved"));
}

// Reading the pasteboard waits on the event loop, where a second paste can
// start: each must paste its own text, and the user's original come back.
TEST_F(TextPasterTest, PastesTakeTurnsWhileThePasteboardIsRead)
{
    pasteboard.write(Selection::clipboard, copiedFromBrowser);
    std::vector<std::optional<std::string>> pastedTexts;
    // Takes the clipboard at the moment of the chord, which is what the receiving window would
    // insert. Two equal entries would mean that one paste had overwritten the other.
    keys->whilePressing = [this, &pastedTexts] { pastedTexts.push_back(clipboardText()); };
    pasteboard.answersLater = true;
    // QCoro tasks start when called, so both pastes are under way before the event loop is served.
    auto first = paster.pasteText("first");
    auto second = paster.pasteText("second");
    // The clock moves on only while the event loop is served, as the desktop's does.
    ASSERT_TRUE(testing_support::settleUntil([&] {
        clock.advance(10ms);
        return first.isReady() && second.isReady();
    }));
    EXPECT_EQ(pastedTexts, (std::vector<std::optional<std::string>> { "first", "second" }));
    EXPECT_TRUE(testing_support::settleUntil([&] {
        clock.advance(10ms);
        return log.contains("[TextPaster] Clipboard restored");
    }));
    EXPECT_EQ(pasteboard.contents(Selection::clipboard), copiedFromBrowser);
}

} // namespace
