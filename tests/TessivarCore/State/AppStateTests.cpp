/*
 * Exercises AppState over fake defaults and a fake login item: what it reads at construction, what
 * it writes on assignment, and whom it tells. A restart is imitated by building a second AppState
 * over the same fakes, which hold all that outlives the first. Launch at login takes another path
 * than the other settings, since its value lives in the login item and not in the defaults. The
 * transcript tests cover the words-per-minute figure of one item and the average that AppState
 * draws from its recent list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarCore/State/DefaultsKeys.h"

namespace {

using platform::DefaultsValue;
using platform::LoginItemStatus;
using tessivar::AppState;
using tessivar::TranscriptItem;
using testing_support::FakeLoginItem;
using testing_support::FakeUserDefaults;

// The fakes belong to the fixture and not to the AppState, so a test can destroy one state and
// build the next over the same stored values.
struct AppStateTest : testing::Test {
    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
};

TEST_F(AppStateTest, EmptyDefaultsGiveTheDocumentedValuesAndWriteNothing)
{
    AppState state(defaults, loginItem);
    EXPECT_FALSE(state.hasCompletedOnboarding.get());
    EXPECT_FALSE(state.autoPasteEnabled.get());
    EXPECT_EQ(state.silenceTimeoutSeconds.get(), 15.0);
    EXPECT_EQ(state.historyRetentionDays.get(), 30);
    EXPECT_FALSE(state.launchAtLogin.get());
    EXPECT_FALSE(state.personasEnabled.get());
    EXPECT_FALSE(state.useSmartAppDetection.get());
    EXPECT_TRUE(state.showPersonaDiscardConfirmation.get());
    EXPECT_TRUE(state.showPersonaDeleteConfirmation.get());
    EXPECT_TRUE(state.showAppRuleDeleteConfirmation.get());
    EXPECT_TRUE(state.soundFeedbackEnabled.get());
    EXPECT_FALSE(state.selectedPersonaId.get());
    EXPECT_FALSE(state.selectedAIProviderId.get());
    EXPECT_FALSE(state.selectedOpenRouterModelId.get());
    EXPECT_EQ(state.allPersonas->size(), 3u);
    EXPECT_TRUE(state.appRules->empty());
    EXPECT_EQ(state.status.get(), tessivar::AppStatus::idle);
    // Building the state must not store the default values; a key stays absent until something is
    // assigned.
    EXPECT_TRUE(defaults.writes.empty());
}

TEST_F(AppStateTest, StoredValuesOfTheWrongKindGiveTheDefault)
{
    struct Case {
        const char* key;
        DefaultsValue stored;
        std::function<bool(const AppState&)> holds;
    };
    // A whole number is accepted where a double or a switch is wanted: 20 reads as 20.0, and 0 and
    // 1 as off and on. Text is not converted, so "20" gives 15.0 and "no" leaves the sound on. A
    // fraction is not cut to a whole number: 7.5 days gives 30, not 7. A stored 0.0 is a real
    // value and does not fall back to the default.
    const Case cases[] = {
        { "silenceTimeoutSeconds", std::string("20"), [](auto& s) { return s.silenceTimeoutSeconds.get() == 15.0; } },
        { "silenceTimeoutSeconds", std::int64_t { 20 }, [](auto& s) { return s.silenceTimeoutSeconds.get() == 20.0; } },
        { "silenceTimeoutSeconds", 0.0, [](auto& s) { return s.silenceTimeoutSeconds.get() == 0.0; } },
        { "historyRetentionDays", 7.5, [](auto& s) { return s.historyRetentionDays.get() == 30; } },
        { "historyRetentionDays", std::int64_t { 7 }, [](auto& s) { return s.historyRetentionDays.get() == 7; } },
        { "soundFeedbackEnabled", false, [](auto& s) { return !s.soundFeedbackEnabled.get(); } },
        { "soundFeedbackEnabled", std::string("no"), [](auto& s) { return s.soundFeedbackEnabled.get(); } },
        { "showPersonaDeleteConfirmation", std::int64_t { 0 },
            [](auto& s) { return !s.showPersonaDeleteConfirmation.get(); } },
        { "autoPasteEnabled", std::int64_t { 1 }, [](auto& s) { return s.autoPasteEnabled.get(); } },
        { "selectedPersonaId", true, [](auto& s) { return !s.selectedPersonaId.get(); } },
    };
    for (const auto& item : cases) {
        FakeUserDefaults stored;
        stored.setValue(item.key, item.stored);
        // Empties the record after the set-up, so that the check below sees just what the AppState
        // itself writes.
        stored.writes.clear();
        AppState state(stored, loginItem);
        // Several cases share a key, so the message adds the index of the variant's alternative to
        // tell them apart.
        EXPECT_TRUE(item.holds(state)) << item.key << " #" << item.stored.index();
        EXPECT_TRUE(stored.writes.empty());
    }
}

TEST_F(AppStateTest, EverySettingSurvivesARestart)
{
    {
        // The inner scope ends this state before the next one is built, so the values checked
        // below can come only from the defaults and the login item.
        AppState state(defaults, loginItem);
        state.hasCompletedOnboarding = true;
        state.autoPasteEnabled = true;
        state.silenceTimeoutSeconds = 45.5;
        state.historyRetentionDays = 90;
        state.personasEnabled = true;
        state.selectedPersonaId = std::string("concise");
        state.useSmartAppDetection = true;
        state.showPersonaDiscardConfirmation = false;
        state.showPersonaDeleteConfirmation = false;
        state.showAppRuleDeleteConfirmation = false;
        state.soundFeedbackEnabled = false;
        state.selectedAIProviderId = std::string("openrouter");
        state.selectedOpenRouterModelId = std::string("vendor/model:free");
        state.launchAtLogin = true;
    }
    AppState state(defaults, loginItem);
    EXPECT_TRUE(state.hasCompletedOnboarding.get());
    EXPECT_TRUE(state.autoPasteEnabled.get());
    EXPECT_EQ(state.silenceTimeoutSeconds.get(), 45.5);
    EXPECT_EQ(state.historyRetentionDays.get(), 90);
    EXPECT_TRUE(state.personasEnabled.get());
    EXPECT_EQ(state.selectedPersonaId.get(), "concise");
    EXPECT_TRUE(state.useSmartAppDetection.get());
    EXPECT_FALSE(state.showPersonaDiscardConfirmation.get());
    EXPECT_FALSE(state.showPersonaDeleteConfirmation.get());
    EXPECT_FALSE(state.showAppRuleDeleteConfirmation.get());
    EXPECT_FALSE(state.soundFeedbackEnabled.get());
    EXPECT_EQ(state.selectedAIProviderId.get(), "openrouter");
    EXPECT_EQ(state.selectedOpenRouterModelId.get(), "vendor/model:free");
    EXPECT_TRUE(state.launchAtLogin.get());
    EXPECT_FALSE(defaults.contains("launchAtLogin")) << "the login item keeps it";
    // The free function and the AppState property must agree on where the flag is stored.
    EXPECT_EQ(tessivar::hasCompletedOnboarding(defaults), true);
}

// Assignments are not compared with the old value. The switch starts as false and is set to false
// twice, which still gives two notifications and two writes.
TEST_F(AppStateTest, EveryAssignmentNotifiesAndWritesEvenWithoutChange)
{
    AppState state(defaults, loginItem);
    int published = 0;
    int changes = 0;
    // Unlike subscribe, observe does not call back with the current value, so the count starts
    // from zero. The returned subscription must be kept in a variable, because its end stops the
    // calls.
    auto subscription = state.autoPasteEnabled.observe([&](bool) { ++published; });
    auto changeSubscription = state.subscribeToChanges([&] { ++changes; });
    state.autoPasteEnabled = false;
    state.autoPasteEnabled = false;
    // Clearing a list that is already empty still counts as a change: two assignments and this one
    // make three.
    state.recentTranscripts.modify([](auto& items) { items.clear(); });
    EXPECT_EQ(published, 2);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(defaults.writeCount("autoPasteEnabled"), 2u);

    state.selectedPersonaId = std::string("cleanup");
    EXPECT_EQ(defaults.string("selectedPersonaId"), "cleanup");
    // An empty optional removes the key instead of storing an empty value.
    state.selectedPersonaId = std::nullopt;
    EXPECT_FALSE(defaults.contains("selectedPersonaId"));
}

// Registration happens only when the login item's status differs from the wanted state. A status
// of requiresApproval counts as disabled here, so assigning false to it logs "already disabled"
// and makes no call.
TEST_F(AppStateTest, LaunchAtLoginFollowsTheLoginItem)
{
    struct Case {
        LoginItemStatus status;
        bool assigned;
        const char* line;
        int registrations;
        int unregistrations;
    };
    const Case cases[] = {
        { LoginItemStatus::enabled, true, "[AppState] Launch at login already enabled", 0, 0 },
        { LoginItemStatus::requiresApproval, false, "[AppState] Launch at login already disabled", 0, 0 },
        { LoginItemStatus::notRegistered, true, "[AppState] ✅ Launch at login enabled", 1, 0 },
        { LoginItemStatus::enabled, false, "[AppState] ❌ Launch at login disabled", 0, 1 },
    };
    for (const auto& item : cases) {
        // A fresh login item and a fresh log for each case keep the counts and lines of one case
        // out of the next.
        FakeLoginItem login;
        login.currentStatus = item.status;
        testing_support::LogRecorder log;
        AppState state(defaults, login);
        state.launchAtLogin = item.assigned;
        EXPECT_TRUE(log.contains(item.line)) << item.line;
        EXPECT_EQ(login.registrations, item.registrations) << item.line;
        EXPECT_EQ(login.unregistrations, item.unregistrations) << item.line;
        EXPECT_EQ(state.launchAtLogin.get(), item.assigned);
    }
}

// When the login item refuses, the property does not keep the assigned value but goes back to what
// the login item reports.
TEST_F(AppStateTest, RefusedLoginItemReturnsTheSwitchToTheRealStatus)
{
    loginItem.outcome = FakeLoginItem::Outcome::fails;
    testing_support::LogRecorder log;
    AppState state(defaults, loginItem);
    std::vector<bool> seen;
    auto subscription = state.launchAtLogin.observe([&](bool value) { seen.push_back(value); });

    state.launchAtLogin = true;
    EXPECT_TRUE(log.contains("[AppState] Failed to set launch at login: The autostart folder is read-only"));
    EXPECT_FALSE(state.launchAtLogin.get());
    // Observers are told twice, first of the assigned true and then of the false that replaces it,
    // so a switch bound to the property moves back by itself.
    EXPECT_EQ(seen, (std::vector<bool> { true, false }));
    // The return to false must not start another attempt at registration.
    EXPECT_EQ(loginItem.registrations, 1);
}

// Divides the number of words by the duration in minutes and gives 0 where no sensible rate
// exists.
TEST(TranscriptItem, WordsPerMinute)
{
    struct Case {
        const char* text;
        double duration;
        int expected;
    };
    // Only spaces part words, and a run of them counts once: "two  words" over 30 s is 2 / 0.5 =
    // 4, while a newline or a tab leaves one word and gives 2. Short recordings do not inflate the
    // rate: 3 s is reckoned like 6 s, so 2 words give 20 and 10 words give 100. A zero, negative,
    // infinite or NaN duration gives 0.
    const Case cases[] = {
        { "two  words", 30, 4 },
        { "two  words", 3, 20 },
        { "two  words", 0, 0 },
        { "two\nwords", 30, 2 },
        { "two\twords", 30, 2 },
        { "one two three four five six seven eight nine ten", 3, 100 },
        { "", 30, 0 },
        { "  ", 30, 0 },
        { "word", -5, 0 },
        { "word", std::nan(""), 0 },
        { "word", INFINITY, 0 },
    };
    for (const auto& item : cases) {
        TranscriptItem transcript(item.text, std::nullopt, std::nullopt, {}, item.duration);
        EXPECT_EQ(transcript.wordsPerMinute(), item.expected) << item.text << " / " << item.duration;
    }
}

// The average skips items without a rate, needs at least three that have one, and does not reach
// past the newest entries at the front of the list.
TEST_F(AppStateTest, AverageWordsPerMinute)
{
    // A text of n words over 60 s has n words per minute.
    auto itemsOfRates = [](std::vector<int> rates) {
        std::vector<TranscriptItem> items;
        for (int rate : rates) {
            std::string text;
            // The trailing space adds no word, and a rate of 0 yields an empty text, which is an
            // item without a rate.
            for (int word = 0; word < rate; ++word)
                text += "w ";
            items.emplace_back(text, std::nullopt, std::nullopt, std::chrono::system_clock::time_point {}, 60.0);
        }
        return items;
    };
    struct Case {
        std::vector<int> rates;
        int expected;
    };
    // The first row leaves out the zero: (120 + 90 + 150) / 3 = 120. The second has just two
    // usable rates and gives 0. In the third the two rates of 1000 stand after ten others and are
    // not counted. In the last, 302 / 3 = 100.67 is cut to 100, not rounded.
    const Case cases[] = {
        { { 120, 0, 90, 150 }, 120 },
        { { 120, 0, 90 }, 0 },
        { { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1000, 1000 }, 10 },
        { { 100, 101, 101 }, 100 },
    };
    AppState state(defaults, loginItem);
    for (const auto& item : cases) {
        state.recentTranscripts = itemsOfRates(item.rates);
        EXPECT_EQ(state.averageWPM(), item.expected) << testing::PrintToString(item.rates);
    }
}

// A processed text that is empty still marks the item as processed, so the test is for presence
// and not for content. Two items with equal contents get different ids.
TEST(TranscriptItem, IdentityAndProcessing)
{
    TranscriptItem raw("text", std::nullopt, std::nullopt, {}, 1);
    TranscriptItem empty("text", std::string(), std::string("cleanup"), {}, 1);
    TranscriptItem same("text", std::nullopt, std::nullopt, {}, 1);
    EXPECT_FALSE(raw.wasProcessed());
    EXPECT_TRUE(empty.wasProcessed());
    EXPECT_NE(raw.id, same.id);
}

} // namespace
