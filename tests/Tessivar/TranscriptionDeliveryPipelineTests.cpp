/*
 * Drives a real delivery pipeline and a real history store against a scripted rewriter, fake
 * sounds and notifications, and a paste that only notes its text. A test sets the application
 * state and the front application, calls deliver(), which returns while the rewrite may still be
 * running, then calls settle() and looks at the recent list, the history and what was pasted. Two
 * kinds of time are in play: rewrites and the wait for the paste target run on the manual clock
 * and move only with advance(), while the spins run the event loop in real time. A delivery with a
 * delay therefore needs its advance() before settle() can succeed. The test of the settings notice
 * stands apart and uses no pipeline.
 */
#include "Tessivar/TranscriptionDeliveryPipeline.h"

#include "Platform/Desktop/JsonUserDefaults.h"
#include "Support/DesktopFakes.h"
#include "Support/DesktopSession.h"
#include "Support/LimitedDisk.h"
#include "Support/TemporaryDirectory.h"
#include "Tessivar/SettingsProblemNotice.h"
#include "Tessivar/ShellTestState.h"

#include <QCoroFuture>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using tessivar::Persona;

// Rewrites after a delay on the test's clock, marking the text with the persona
// it was given; a failing rewrite returns the text as it came.
class ScriptedRewriter final : public tessivar::PersonaRewriter {
public:
    explicit ScriptedRewriter(ManualClock& clock)
        : m_clock(clock)
    {
    }
    std::vector<std::string> personas; // the persona id of each call
    std::chrono::milliseconds delay = 0ms;
    bool fails = false;

    // Text and persona come by value, so the coroutine owns them while it is suspended and does
    // not depend on the caller's copies.
    QCoro::Task<std::string> rewrite(std::string text, Persona persona) override
    {
        // Noted before any wait, so the list shows the order in which rewrites began, not the
        // order in which they ended.
        personas.push_back(persona.id);
        // The delay and the failure flag are copied before the wait. A test can then change them
        // for the next delivery without touching a rewrite already under way.
        const std::chrono::milliseconds wait = delay;
        const bool failing = fails;
        if (wait > 0ms)
            co_await m_clock.sleep(wait);
        // With the persona "pirate", "ahoy" becomes "pirate: ahoy"; a failing rewrite gives back
        // "ahoy", which callers can tell from a success only by comparing.
        co_return failing ? text : persona.id + ": " + text;
    }

private:
    ManualClock& m_clock;
};

// The shared state is a base class, so its clock, application state and permissions are built
// before the members below that refer to them, and destroyed after them.
class DeliveryPipelineTest : public testing::Test, protected ShellTestState {
protected:
    // The body runs after the pipeline member has been built. The pipeline holds the state by
    // reference, so what is set here and in the tests still reaches it.
    DeliveryPipelineTest()
    {
        appState.allPersonas.modify([](std::vector<Persona>& personas) {
            personas.push_back({ "pirate", "Pirate", "Talk like a pirate.", std::nullopt, false });
        });
        appState.autoPasteEnabled = true;
        // Takes in the fake permissions before the first delivery. A test that changes them has to
        // run this check again.
        QCoro::waitFor(permissions.checkPermissions());
    }

    // Waits for the history's thread and the paste of every delivery so far.
    void settle()
    {
        // The ten seconds are real time. A failure here ends only this helper: the test is marked
        // as failed but carries on with its next line.
        ASSERT_TRUE(spinUntil([&] { return pipeline.isIdle(); }, 10s));
    }

    std::vector<tessivar::TranscriptionRecord> history() { return store.getAll().result(); }

    ScriptedRewriter rewriter { clock };
    TemporaryDirectory folder;
    // Declared after the folder, so the store is gone before its directory is.
    tessivar::TranscriptionHistoryStore store { folder.path() / "History" };
    // The manager below takes ownership; this plain pointer stays for the tests to read what was
    // posted. It must be declared first, because the manager's initializer uses it.
    FakeNotifications* notifications = new FakeNotifications;
    tessivar::NotificationManager notificationManager { std::unique_ptr<FakeNotifications>(notifications) };
    FakeSounds* sounds = new FakeSounds;
    tessivar::SoundManager soundManager { std::unique_ptr<FakeSounds>(sounds) };
    std::optional<tessivar::DetectedApp> frontApp;
    std::vector<std::string> pasted;
    // The keyboard comes back to the dictation's application after the delay, or not at all.
    std::chrono::milliseconds targetDelay = 0ms;
    bool targetReachable = true;
    // How many history files there were when each paste began.
    std::vector<size_t> historyAtPaste;
    // Last of the members on purpose of lifetime: it refers to those above and its callbacks use
    // this fixture, so it must be destroyed before them. The callbacks read the fixture's values
    // when called, which lets a test change the front application between two deliveries.
    tessivar::TranscriptionDeliveryPipeline pipeline { {
        .appState = appState,
        .permissions = permissions,
        .rewriter = rewriter,
        .history = store,
        .sounds = soundManager,
        .notifications = notificationManager,
        .clock = clock,
        .frontApplication = [this] { return frontApp; },
        .paste = [this](std::string text) -> QCoro::Task<void> {
            // Counted at the moment of the paste, so a test can tell whether the record was
            // already written by then.
            historyAtPaste.push_back(store.count().result());
            pasted.push_back(std::move(text));
            co_return;
        },
        .awaitPasteTarget = [this]() -> QCoro::Task<bool> {
            // Copied before the wait, so later changes by the test do not affect a paste that is
            // already waiting.
            const auto delay = targetDelay;
            const bool reachable = targetReachable;
            if (delay > 0ms)
                co_await clock.sleep(delay);
            co_return reachable;
        },
    } };
};

TEST_F(DeliveryPipelineTest, ChoosesThePersonaOfTheRuleOrTheSelection)
{
    struct Case {
        const char* name;
        bool personasEnabled;
        bool smartDetection;
        std::optional<std::string> selected;
        std::optional<std::string> rule; // for the front application
        std::optional<std::string> applied;
    };
    // An applied value of nullopt means no rewrite at all. A rule counts only with smart detection
    // on, and then beats the selection; the rule "none" switches the selected persona off for that
    // application. A selected id that matches no persona is treated like no selection.
    const Case cases[] = {
        { "personas off", false, true, "cleanup", "pirate", std::nullopt },
        { "the selection", true, false, "cleanup", "pirate", "cleanup" },
        { "the rule over the selection", true, true, "cleanup", "pirate", "pirate" },
        { "a rule that says none", true, true, "cleanup", "none", std::nullopt },
        { "nothing selected, no rule", true, true, std::nullopt, std::nullopt, std::nullopt },
        { "a selection that names no persona", true, false, "deleted-one", std::nullopt, std::nullopt },
    };
    frontApp = tessivar::DetectedApp { "org.xfce.mousepad", "Mousepad", std::nullopt };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appState.personasEnabled = c.personasEnabled;
        appState.useSmartAppDetection = c.smartDetection;
        appState.selectedPersonaId = c.selected;
        // The cases share one fixture, so the rule of the previous case has to go before the next
        // is added.
        appState.appRules = std::vector<tessivar::AppRule> {};
        if (c.rule)
            appState.addAppRule({ "rule", "org.xfce.mousepad", "Mousepad", std::nullopt, *c.rule });
        rewriter.personas.clear();
        pipeline.deliver("hello there", 2.5);
        settle();

        // The newest transcript is at the front, so this is the one just delivered.
        const auto& item = appState.recentTranscripts->front();
        EXPECT_EQ(item.personaId, c.applied);
        EXPECT_EQ(item.duration, 2.5);
        if (c.applied) {
            EXPECT_EQ(rewriter.personas, std::vector<std::string> { *c.applied });
            EXPECT_EQ(item.text, *c.applied + ": hello there");
            EXPECT_EQ(item.originalText, "hello there");
        } else {
            EXPECT_TRUE(rewriter.personas.empty());
            EXPECT_EQ(item.text, "hello there");
            // The original is kept only where a persona was applied; otherwise the text itself is
            // the original.
            EXPECT_FALSE(item.originalText);
        }
        // The list of pastes is not cleared between the cases, so the last entry is the one to
        // compare.
        EXPECT_EQ(pasted.back(), item.text);
        EXPECT_EQ(appState.selectedPersonaId.get(), c.selected) << "the selection is only read";
    }
    const auto records = history();
    // One record for each case, including those without a persona.
    ASSERT_EQ(records.size(), std::size(cases));
    EXPECT_EQ(records.front().appBundleId, "org.xfce.mousepad");
    EXPECT_EQ(records.front().appName, "Mousepad");
}

TEST_F(DeliveryPipelineTest, TheRecordNamesThePersonaAndKeepsTheRawText)
{
    appState.personasEnabled = true;
    appState.selectedPersonaId = "pirate";
    pipeline.deliver("ahoy", 1.0);
    settle();
    // Set after the first delivery has settled, so the first is rewritten and the second comes
    // back unchanged.
    rewriter.fails = true;
    pipeline.deliver("ahoy again", 1.0);
    settle();

    const auto records = history();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        SCOPED_TRACE(record.rawText);
        EXPECT_EQ(record.personaId, "pirate");
        EXPECT_EQ(record.personaName, "Pirate");
        EXPECT_FALSE(record.appBundleId) << "no front application";
    }
    // Records are found by their raw text, so the test does not rest on the order in which the
    // store returns them.
    const auto rewritten = std::find_if(records.begin(), records.end(), [](auto& r) { return r.rawText == "ahoy"; });
    ASSERT_NE(rewritten, records.end());
    EXPECT_EQ(rewritten->processedText, "pirate: ahoy");
    EXPECT_TRUE(rewritten->wasProcessed());
    const auto failed = std::find_if(records.begin(), records.end(), [](auto& r) { return r.rawText != "ahoy"; });
    EXPECT_EQ(failed->processedText, "ahoy again");
    // The persona is recorded, yet the processed text equals the raw one, and that counts as not
    // processed.
    EXPECT_FALSE(failed->wasProcessed());
    const auto& item = appState.recentTranscripts->front();
    EXPECT_EQ(item.personaId, "pirate") << "a failed rewrite still shows its persona";
    EXPECT_EQ(item.originalText, item.text);
}

// Three deliveries overlap, each with its own persona choice: the first by the rule, the second by
// the selection because no application is in front, the third with personas off. Their rewrites
// take 3 s, 1 s and no time, so they are ready in the reverse of the order in which they must be
// pasted.
TEST_F(DeliveryPipelineTest, OverlappingDictationsKeepTheirPersonasTheSelectionAndTheirOrder)
{
    appState.personasEnabled = true;
    appState.useSmartAppDetection = true;
    appState.selectedPersonaId = "cleanup";
    appState.addAppRule({ "rule", "org.gnome.Terminal", "Terminal", std::nullopt, "pirate" });
    // Remembered to show at the end that the stored selection really changed, and changed to the
    // user's pick.
    const auto storedSelection = defaults.string("selectedPersonaId");

    rewriter.delay = 3s;
    frontApp = tessivar::DetectedApp { "org.gnome.Terminal", "Terminal", std::nullopt };
    pipeline.deliver("first", 1.0);
    rewriter.delay = 1s;
    frontApp.reset();
    pipeline.deliver("second", 1.0);
    appState.personasEnabled = false;
    pipeline.deliver("third", 1.0);
    // The user picks another persona while the rewrites run.
    appState.selectedPersonaId = "concise";

    // The second rewrite is ready now and the third delivery never needed one, but the first has 2
    // s to go.
    clock.advance(1s);
    // Gives the event loop time to make a paste that comes too early; without it the check for
    // emptiness could pass merely because nothing had run.
    spinFor(50ms);
    EXPECT_TRUE(pasted.empty()) << "the second waits for the first";
    // Brings the clock to 3 s, when the first rewrite ends and releases the two behind it.
    // Rewrites must run side by side: had the second begun only now, its own second would never
    // pass and settle() would time out.
    clock.advance(2s);
    settle();

    // Each persona was fixed at the time of deliver(), so neither turning personas off nor the
    // later pick of "concise" changes them.
    EXPECT_EQ(rewriter.personas, (std::vector<std::string> { "pirate", "cleanup" }));
    EXPECT_EQ(pasted, (std::vector<std::string> { "pirate: first", "cleanup: second", "third" }));
    EXPECT_EQ(appState.selectedPersonaId.get(), "concise");
    EXPECT_EQ(defaults.string("selectedPersonaId"), "concise");
    EXPECT_NE(storedSelection, defaults.string("selectedPersonaId"));
    ASSERT_EQ(appState.recentTranscripts->size(), 3u);
    EXPECT_EQ(appState.recentTranscripts->front().text, "third") << "newest first";
}

TEST_F(DeliveryPipelineTest, OnlyASlowRewriteTellsTheUserItIsStillWorking)
{
    appState.personasEnabled = true;
    appState.selectedPersonaId = "cleanup";
    for (const auto delay : { 4s, 6s }) {
        SCOPED_TRACE(delay.count());
        notifications->posted.clear();
        rewriter.delay = delay;
        pipeline.deliver("slow or not", 1.0);
        // One step covers the whole rewrite, and with it the notice's timer if that is the shorter
        // of the two.
        clock.advance(delay);
        settle();
        // Lets notifications still on their way be posted, so that a surplus one is counted too.
        spinFor(20ms);
        const auto notices = std::count_if(notifications->posted.begin(), notifications->posted.end(),
            [](const auto& posted) { return posted.identifier == "processing-delay"; });
        // The expectation is taken from the pipeline's own constant. A rewrite that takes exactly
        // that long would not be announced.
        EXPECT_EQ(notices, delay > tessivar::TranscriptionDeliveryPipeline::processingDelayNotice ? 1 : 0);
    }
    // A rewrite that ends early must take its notice timer with it, or a timer would still be
    // pending here.
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the watchdog ends with its rewrite";
}

TEST_F(DeliveryPipelineTest, RecordsBeforePastingAndSoundsAfter)
{
    struct Case {
        const char* name;
        bool autoPaste;
        bool trusted;
        bool sound;
        bool pastes;
    };
    // The sound follows its own setting, not the paste: with auto-paste off it still plays. In the
    // last case it is silent because the setting is off, so that row says nothing about sound
    // without the permission.
    const Case cases[] = {
        { "paste and sound", true, true, true, true },
        { "auto-paste off", false, true, true, false },
        { "no accessibility", true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appState.autoPasteEnabled = c.autoPaste;
        appState.soundFeedbackEnabled = c.sound;
        trust.trusted = c.trusted;
        // Changing the fake is not enough; the permission manager has to look again before the
        // delivery.
        QCoro::waitFor(permissions.checkPermissions());
        pasted.clear();
        historyAtPaste.clear();
        sounds->played.clear();
        const size_t before = store.count().result();
        pipeline.deliver("words", 1.0);
        settle();
        EXPECT_EQ(store.count().result(), before + 1) << "kept in the history either way";
        EXPECT_EQ(pasted.size(), c.pastes ? 1u : 0u);
        if (c.pastes) {
            // If the paste came first, the count seen by it would still be the old one.
            EXPECT_EQ(historyAtPaste, std::vector<size_t> { before + 1 }) << "written before the paste";
        }
        EXPECT_EQ(sounds->played, c.sound ? std::vector<std::string> { "Glass" } : std::vector<std::string> {});
    }
    EXPECT_TRUE(log.contains("[TessivarAppDelegate] Auto-paste enabled but accessibility permission not granted"));
}

constexpr std::uint64_t roomOnAFullDisk = 64 * 1024;

// More than a full disk has room for.
std::string longDictation()
{
    // The phrase has 31 characters and the target is 131072, so the loop stops after 4229 rounds
    // with 131099 bytes, twice the room on the disk.
    std::string text;
    while (text.size() < 2 * roomOnAFullDisk)
        text += "every word of a long dictation ";
    return text;
}

// Returns copies in the order of posting, so the result stays valid if more notifications arrive.
std::vector<FakeNotifications::Posted> titled(const FakeNotifications& notifications, std::string_view title)
{
    std::vector<FakeNotifications::Posted> found;
    for (const auto& posted : notifications.posted) {
        if (posted.title == title)
            found.push_back(posted);
    }
    return found;
}

// On a full disk the dictations stay in the recent list, and the user hears
// once, in words, that they did not reach the history.
TEST_F(DeliveryPipelineTest, AFullDiskKeepsTheTextInTheRecentListAndIsToldOnce)
{
    // The limit lies on the folder the fixture's store writes to. It covers this test's scope and
    // ends before the fixture does.
    const LimitedDisk disk(folder / "History", roomOnAFullDisk);
    pipeline.deliver(longDictation(), 60.0);
    // The prefix tells the two dictations apart in the recent list. Each is too large on its own,
    // so both saves fail.
    pipeline.deliver("second " + longDictation(), 60.0);
    settle();
    // Every notice was sent before the spin, and they are posted in one pass.
    ASSERT_TRUE(spinUntil([&] { return !notifications->posted.empty(); }, 10s));

    const auto told = titled(*notifications, "Dictation not saved");
    // Two failed saves, one notice. This is an assertion that stops the test, because the next
    // lines read the first element.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].body.find("the disk is full"), std::string::npos) << told[0].body;
    EXPECT_NE(told[0].body.find("stays in the recent list"), std::string::npos) << told[0].body;
    ASSERT_EQ(appState.recentTranscripts->size(), 2u);
    EXPECT_EQ(appState.recentTranscripts.get()[0].text, "second " + longDictation());
    EXPECT_EQ(appState.recentTranscripts.get()[1].text, longDictation());
    // A save that failed leaves no partial record to be read back.
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(pasted.size(), 2u) << "pasted all the same";
}

// The settings store's report of a failed save reaches the user, once for a
// run of failures.
TEST(SettingsProblemNotice, AFullDiskIsToldOnce)
{
    TemporaryDirectory folder;
    const LimitedDisk disk(folder / "Tessivar", roomOnAFullDisk);
    platform::JsonUserDefaults settings(folder / "Tessivar" / "settings.json");
    auto* notifications = new FakeNotifications;
    tessivar::NotificationManager manager { std::unique_ptr<FakeNotifications>(notifications) };
    // Connected before the first value is set, so the first failed save is already heard.
    tessivar::noticeSettingsProblems(settings, manager);

    // Two different keys, each with a value too large for the disk, make up one run of failures.
    settings.set("userPersonas", platform::DefaultsData { longDictation() });
    settings.set("appRules", platform::DefaultsData { longDictation() });
    ASSERT_TRUE(spinUntil([&] { return !notifications->posted.empty(); }, 10s));
    ASSERT_EQ(notifications->posted.size(), 1u);
    EXPECT_EQ(notifications->posted[0].title, tessivar::settingsProblemTitle);
    EXPECT_NE(notifications->posted[0].body.find("could not save its settings"), std::string::npos);
}

TEST_F(DeliveryPipelineTest, APasteWaitsForTheKeyboardToComeBackAndIsNotMadeWhenItDoesNot)
{
    appState.soundFeedbackEnabled = true;
    struct Case {
        const char* name;
        bool reachable;
    };
    for (const Case c : { Case { "the popover closes", true }, Case { "the keyboard never comes back", false } }) {
        SCOPED_TRACE(c.name);
        pasted.clear();
        notifications->posted.clear();
        // Keeps the wait for the paste target suspended until the clock is advanced below.
        targetDelay = 2s;
        targetReachable = c.reachable;
        const size_t before = store.count().result();
        pipeline.deliver("spoken in the popover", 1.0);
        // settle() would time out here, since the pipeline is not idle while the paste waits. The
        // growing count shows that the history does not wait for the keyboard.
        ASSERT_TRUE(spinUntil([&] { return static_cast<size_t>(store.count().result()) == before + 1; }, 10s))
            << "kept at once";
        // Leaves room for a paste made too early to show itself before the check.
        spinFor(20ms);
        EXPECT_TRUE(pasted.empty()) << "not while the keyboard is away";
        clock.advance(targetDelay);
        settle();
        spinFor(20ms);
        EXPECT_EQ(pasted.size(), c.reachable ? 1u : 0u);
        const bool told = std::any_of(notifications->posted.begin(), notifications->posted.end(),
            [](const auto& posted) { return posted.identifier == "paste-not-reached"; });
        // Checked both ways: a notice when the keyboard does not come back, and none when the
        // paste was made.
        EXPECT_EQ(told, !c.reachable) << "a paste that cannot be made is never passed over in silence";
        EXPECT_EQ(appState.recentTranscripts->front().text, "spoken in the popover");
    }
    EXPECT_TRUE(log.contains("[TessivarAppDelegate] Not pasted: "));
}

TEST_F(DeliveryPipelineTest, WhileTheProgramEndsADictationIsKeptAsHeardAndTypedNowhere)
{
    appState.personasEnabled = true;
    appState.selectedPersonaId = "pirate";
    appState.soundFeedbackEnabled = true;
    rewriter.delay = 1s;
    pipeline.deliver("finished before", 1.0);
    // Called while the first rewrite still has its second to run. A delivery begun before this
    // call is completed as usual, with rewrite, paste and sound; one begun after it is only
    // stored.
    pipeline.keepOnlyFromNow();
    pipeline.deliver("cut short by the quit", 5.0);
    clock.advance(1s);
    settle();

    EXPECT_EQ(rewriter.personas, std::vector<std::string> { "pirate" }) << "no rewrite once the program ends";
    EXPECT_EQ(pasted, std::vector<std::string> { "pirate: finished before" });
    // A single sound, that of the first delivery; the second is stored in silence.
    EXPECT_EQ(sounds->played, std::vector<std::string> { "Glass" });
    const auto records = history();
    ASSERT_EQ(records.size(), 2u);
    // The duration identifies the record, as the first delivery was given 1.0.
    const auto cut = std::find_if(records.begin(), records.end(), [](auto& r) { return r.duration == 5.0; });
    ASSERT_NE(cut, records.end());
    EXPECT_EQ(cut->rawText, "cut short by the quit");
    EXPECT_EQ(cut->processedText, "cut short by the quit");
    // No persona is recorded although "pirate" was selected, unlike a failed rewrite, which keeps
    // its persona.
    EXPECT_FALSE(cut->personaId);
    EXPECT_EQ(appState.recentTranscripts->front().text, "cut short by the quit");
}

TEST_F(DeliveryPipelineTest, TheWordsStayOutOfTheJournal)
{
    pipeline.deliver("my secret words", 1.0);
    settle();
    // Shows that the delivery was logged at all, so the missing words below are not due to an
    // empty log.
    EXPECT_TRUE(log.contains("[TessivarAppDelegate] Transcription complete: "));
    EXPECT_FALSE(log.journalContains("my secret words"));
}

} // namespace
