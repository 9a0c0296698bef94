// What the popover says and shows for each state, decided without widgets:
// the header's cues, the level colours, the rows' expansion, badge and time,
// and the texts that name the dictation shortcut.
#include "TessivarUI/Components/ShortcutText.h"
#include "TessivarUI/Popover/AudioLevelIndicator.h"
#include "TessivarUI/Popover/PopoverCues.h"
#include "TessivarUI/Popover/TranscriptRowModel.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tessivar::Persona;
using tessivar::TranscriptItem;

// Each case is one state with the cues expected from it. Together they fix the precedence: without
// the microphone the permission row takes the place of the loading row, and a recording hides the
// loading row even while the models are not ready.
TEST(PopoverCues, FollowRecordingModelsAndPermissions)
{
    // The cases are filled by position: four bools going in, the status text, then four bools
    // expected back. Two swapped bools still compile, so a new field has to be added to every case
    // in the same place.
    struct Case {
        const char* name;
        bool recording, modelsReady, granted, failed;
        std::string_view status;
        bool levelMeter, permissionRow, loadingRow, rowShowsError;
    };
    const std::vector<Case> cases {
        { "nothing granted or loaded", false, false, false, false, "Ready to transcribe", false, true, false, false },
        { "loading", false, false, true, false, "Loading models...", false, false, true, false },
        { "ready", false, true, true, false, "Ready to transcribe", false, false, false, false },
        { "ready without the microphone", false, true, false, false, "Ready to transcribe", false, true, false, false },
        { "recording hides the loading row", true, false, true, false, "Transcribing...", true, false, false, false },
        { "recording", true, true, true, false, "Transcribing...", true, false, false, false },
        // A failed load is not loading, and nothing is ready: the row says why instead of spinning.
        { "failed load", false, false, true, true, "Speech model unavailable", false, false, true, true },
        { "an error once ready is not the row's", false, true, true, true, "Ready to transcribe", false, false, false,
            false },
        { "a failure without the microphone", false, false, false, true, "Speech model unavailable", false, true, false,
            false },
    };
    // The text holds an address and a status code, so comparing the row with one fixed sentence
    // also shows that none of this reaches the user.
    const std::string failure = "Model download failed: The server gave a bad response. "
                                "(https://huggingface.co/csukuangfj/x/resolve/2bda32ec70b097a5/tokens.txt): status 403";
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // No ModelSetupFailure is given here, only the raw error for the failed cases. That is why
        // the general sentence is expected below and not one for a particular kind.
        tessivar::PopoverState state { testCase.recording, testCase.modelsReady, testCase.granted, std::nullopt };
        if (testCase.failed)
            state.engineError = failure;
        const auto cues = tessivar::popoverCues(state);
        EXPECT_EQ(cues.statusText, testCase.status);
        EXPECT_EQ(cues.showsLevelMeter, testCase.levelMeter);
        EXPECT_EQ(cues.showsPermissionRow, testCase.permissionRow);
        EXPECT_EQ(cues.showsLoadingRow, testCase.loadingRow);
        // Where the row shows no error the text must be absent, not empty. The last two cases set
        // engineError too and still expect nullopt: one has the models ready, the other lacks the
        // microphone.
        EXPECT_EQ(cues.modelErrorText,
            testCase.rowShowsError ? std::optional<std::string>("The speech model could not be set up.")
                                   : std::nullopt);
    }
}

// Here the state carries the kind of failure beside the raw text. The kind alone picks the
// sentence, since the detail is the same for all of them.
TEST(PopoverCues, TellAFailedSetUpInWordsNeverAsTheRawError)
{
    using Kind = tessivar::ModelSetupFailure::Kind;
    const std::vector<std::pair<Kind, std::string>> cases {
        { Kind::hubRefused, "The model hub refused the download." },
        { Kind::offline, "Could not reach the model hub." },
        { Kind::damaged, "The download arrived damaged." },
        { Kind::folderUnusable, "That folder does not hold the model." },
    };
    for (const auto& [kind, words] : cases) {
        SCOPED_TRACE(words);
        const std::string detail = "Model download failed: status 403 (https://huggingface.co/a/b/resolve/c/d)";
        // Not recording, models not ready, microphone granted: the same combination as "failed
        // load" above, the one in which the row tells an error.
        const auto cues
            = tessivar::popoverCues({ false, false, true, detail, tessivar::ModelSetupFailure { kind, detail } });
        EXPECT_EQ(cues.statusText, "Speech model unavailable");
        EXPECT_EQ(cues.modelErrorText, words);
    }
}

TEST(AudioLevelIndicator, ColoursChangeStrictlyAboveHalfAndFourFifths)
{
    using tessivar::Tone;
    // Both limits belong to the lower colour: 0.5 is still green and 0.8 still orange. 0.8F is
    // slightly larger than the double 0.8, so comparing it with a double limit would turn that
    // case red.
    const std::vector<std::pair<float, Tone>> cases { { 0.0F, Tone::green }, { 0.5F, Tone::green },
        { 0.51F, Tone::orange }, { 0.8F, Tone::orange }, { 0.81F, Tone::red }, { 1.0F, Tone::red } };
    for (const auto& [level, tone] : cases) {
        SCOPED_TRACE(level);
        EXPECT_EQ(tessivar::levelTone(level), tone);
    }
}

// The defaults make a plain dictation, with no original text and no persona, so a test spells out
// only the parts its result depends on.
TranscriptItem item(std::string text, std::optional<std::string> original = std::nullopt,
    std::optional<std::string> personaId = std::nullopt)
{
    return { std::move(text), std::move(original), std::move(personaId), std::chrono::system_clock::now(), 3.0 };
}

// A row can expand if its text has more than 80 characters, holds a line break, or replaced an
// original text. The last holds even for "short", as there is a second text to show.
TEST(TranscriptRowModel, ExpandsLongMultilineOrRewrittenTexts)
{
    // "é" written as e and a combining accent: two code points, three bytes, one character.
    std::string eighty;
    // The result is 80 characters to a reader, but 160 code points and 240 bytes. Counting either
    // of those would make the row expandable; one more "!" makes 81 characters and does so
    // rightly.
    for (int character = 0; character < 80; ++character)
        eighty += "e\u0301";
    const std::vector<std::pair<TranscriptItem, bool>> cases {
        { item("short"), false },
        { item(eighty), false },
        { item(eighty + "!"), true },
        { item("two\nlines"), true },
        { item("short", "the original"), true },
    };
    for (const auto& [transcript, expandable] : cases) {
        SCOPED_TRACE(transcript.text);
        EXPECT_EQ(tessivar::isExpandable(transcript), expandable);
    }
}

// A badge needs both an original text and a persona id that is still in the list. If either is
// missing there is no badge, rather than an empty one or the bare id.
TEST(TranscriptRowModel, BadgesOnlyARewriteByAKnownPersona)
{
    // Two personas share the id "pirate" and the first in the list wins, so the badge reads
    // "Pirate" and not "Second pirate". "Calm" has no emoji, and its badge must not start with a
    // stray space.
    const std::vector<Persona> personas { { "calm", "Calm", "", std::nullopt, false },
        { "pirate", "Pirate", "", "🏴‍☠️", false }, { "pirate", "Second pirate", "", std::nullopt, false } };
    struct Case {
        const char* name;
        TranscriptItem transcript;
        std::optional<std::string> badge;
    };
    const std::vector<Case> cases {
        { "rewritten by a persona with an emoji", item("Arr", "yes", "pirate"), "🏴‍☠️ Pirate" },
        { "a persona without an emoji shows its name", item("Fine", "fine", "calm"), "Calm" },
        { "no original text", item("Arr", std::nullopt, "pirate"), std::nullopt },
        { "no persona", item("Arr", "yes"), std::nullopt },
        { "a deleted persona", item("Arr", "yes", "gone"), std::nullopt },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto persona = tessivar::badgePersona(testCase.transcript, personas);
        // badgeText is asked only once a persona is found. Turning "none" into nullopt lets one
        // comparison check both the wording and the absence of a badge.
        EXPECT_EQ(persona ? std::optional(tessivar::badgeText(*persona)) : std::nullopt, testCase.badge);
    }
}

// Units are cut off, not rounded: 26 hours give "1 day", 15 days give "2 weeks" with a day left
// over, and 400 days give "1 year". A count of one takes the singular.
TEST(TranscriptRowModel, SaysHowLongAgoInTheLargestWholeUnit)
{
    // The clock is read once and passed in as the present, so each age is exact. A second reading
    // could push 59 seconds over into a minute.
    const auto now = std::chrono::system_clock::now();
    const std::vector<std::pair<std::chrono::seconds, std::string>> cases {
        { 0s, "0 seconds ago" },
        { 1s, "1 second ago" },
        { 59s, "59 seconds ago" },
        { 60s, "1 minute ago" },
        { 61min, "1 hour ago" },
        { 26h, "1 day ago" },
        { std::chrono::days(15), "2 weeks ago" },
        { std::chrono::days(400), "1 year ago" },
        { -90s, "in 1 minute" },
    };
    for (const auto& [age, words] : cases) {
        SCOPED_TRACE(words);
        // A negative age puts the moment in the future: now minus -90 seconds is 90 seconds ahead,
        // which reads "in 1 minute", again cut to the whole unit.
        EXPECT_EQ(tessivar::relativeTimeText(now - age, now), words);
    }
}

TEST(ShortcutText, NamesTheKeysTheShortcutHolds)
{
    using platform::Modifier;
    // The key's name is in lower case here, while the texts expect "Space", so the wording has to
    // capitalise it. Ctrl is expected before Alt.
    const platform::KeyCombination fallback { "space", platform::modifiers({ Modifier::control, Modifier::alt }) };
    struct Case {
        std::string_view text;
        std::optional<platform::KeyCombination> bound;
        std::string expected;
    };
    // The last case has a shortcut bound and the word Option in it, but not the phrase with Space.
    // It must come back unchanged, so replacing every "Option" would be wrong.
    const std::vector<Case> cases {
        { "Press Option + Space to start dictating", std::nullopt, "Press Alt + Space to start dictating" },
        { "Press Option + Space to start dictating", fallback, "Press Ctrl + Alt + Space to start dictating" },
        { "Press \u2325Space to start transcribing in any app", std::nullopt,
            "Press Alt+Space to start transcribing in any app" },
        { "Press \u2325Space to start transcribing in any app", fallback,
            "Press Ctrl+Alt+Space to start transcribing in any app" },
        { "Option elsewhere is left to the wording table", fallback, "Option elsewhere is left to the wording table" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        EXPECT_EQ(tessivar::withShortcutKeys(testCase.text, testCase.bound), testCase.expected);
    }
}

} // namespace
