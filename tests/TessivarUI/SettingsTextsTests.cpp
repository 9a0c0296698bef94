// What the settings pages decide without a widget: the tab list, the texts
// that come from data, the auto-paste switch's rules, and the history search
// and its choice of content.
#include "TessivarUI/Settings/HistoryBrowser.h"
#include "TessivarUI/Settings/SettingsTab.h"
#include "TessivarUI/Settings/SettingsTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace tessivar;
using Content = HistoryBrowser::Content;

TEST(SettingsTabTest, FourTabsInSidebarOrderAndOnlyTheirExactRawValues)
{
    // Title and symbol are joined into one string per tab, so a single comparison covers the
    // order, the number of tabs and both texts.
    std::vector<std::string> rows;
    for (const SettingsTab tab : allSettingsTabs)
        rows.push_back(std::string(title(tab)) + " " + std::string(symbolName(tab)));
    EXPECT_EQ(rows,
        (std::vector<std::string> { "General gearshape", "Personas wand.and.stars", "History clock.arrow.circlepath",
            "Permissions lock.shield" }));
    // Each tab must survive the way to its raw value and back.
    for (const SettingsTab tab : allSettingsTabs)
        EXPECT_EQ(settingsTabFromRawValue(rawValue(tab)), tab);
    // A different case, an empty value and a trailing space all give no tab: the value is neither
    // trimmed nor lower-cased before it is compared.
    for (const char* other : { "General", "HISTORY", "", "history " })
        EXPECT_EQ(settingsTabFromRawValue(other), std::nullopt) << other;
}

// An average of 0 means there is no speed to show, so the caption is absent even with 25 sessions.
// Otherwise the caption counts the sessions up to ten: 25 gives 10, 4 gives 4.
TEST(GeneralTextsTest, SpeedAndItsCaptionFollowTheAverageAndTheSessionCount)
{
    EXPECT_EQ(dictationSpeedText(0), "Not enough data");
    EXPECT_EQ(dictationSpeedCaption(0, 25), std::nullopt);
    EXPECT_EQ(dictationSpeedText(142), "142 wpm");
    EXPECT_EQ(dictationSpeedCaption(142, 25), "Based on last 10 sessions");
    EXPECT_EQ(dictationSpeedCaption(142, 4), "Based on last 4 sessions");
    // The caption keeps the plural for a single session.
    EXPECT_EQ(dictationSpeedCaption(60, 1), "Based on last 1 sessions");
    EXPECT_EQ(versionHeadline("Unknown (Build 0)"), "Tessivar Unknown (Build 0)");
    EXPECT_EQ(modelStatusWord(true), "Ready");
    EXPECT_EQ(modelStatusWord(false), "Not ready");
}

// All four combinations of permission and stored setting. Stored on without accessibility is the
// one where the two differ: the switch shows off and the notice appears. The stored value alone
// therefore doesn't tell what the page shows.
TEST(GeneralTextsTest, AutoPasteShowsOnOnlyWithAccessibilityAndWarnsWhenOnWithout)
{
    struct Case {
        bool accessibility;
        bool stored;
        bool shownOn;
        bool notice;
    };
    for (const Case& c : { Case { false, true, false, true }, Case { false, false, false, false },
             Case { true, true, true, false }, Case { true, false, false, false } }) {
        EXPECT_EQ(autoPasteShownOn(c.accessibility, c.stored), c.shownOn) << c.accessibility << c.stored;
        EXPECT_EQ(showsAccessibilityNotice(c.accessibility, c.stored), c.notice) << c.accessibility << c.stored;
    }
}

// The values are what gets stored, in seconds, with 0 standing for no limit. The order matters
// too, because the window tests pick entries by pressing Home and Down.
TEST(GeneralTextsTest, MenuChoicesStoreTheirSeconds)
{
    std::vector<std::pair<std::string, double>> timeouts;
    for (const auto& choice : autoStopChoices())
        timeouts.emplace_back(choice.label, choice.value);
    EXPECT_EQ(timeouts,
        (std::vector<std::pair<std::string, double>> {
            { "Unlimited", 0 }, { "15s", 15 }, { "30s", 30 }, { "45s", 45 }, { "60s", 60 }, { "90s", 90 } }));
    EXPECT_EQ(retentionChoices().back().label, "1 year");
    EXPECT_EQ(retentionChoices().back().value, 365);
}

TEST(HistoryTextsTest, RetentionCaptionAndTheDeliveredBoxTitle)
{
    EXPECT_EQ(retentionCaption(0), "Transcriptions will be kept until you manually delete them.");
    // A negative number of days reads like 0, so the caption never speaks of "-3 days".
    EXPECT_EQ(retentionCaption(-3), "Transcriptions will be kept until you manually delete them.");
    EXPECT_EQ(retentionCaption(90), "Transcriptions older than 90 days will be automatically deleted.");

    // The same record is changed one step at a time. A persona id without a name falls back to the
    // word "Persona", a name takes its place, and equal raw and processed texts bring back
    // "Output" although the persona is still set.
    TranscriptionRecord record;
    record.rawText = "lets meet at ten";
    record.processedText = "Let's meet at ten.";
    EXPECT_EQ(deliveredTextTitle(record), "Output") << "no persona";
    record.personaId = "professional";
    EXPECT_EQ(deliveredTextTitle(record), "Processed (Persona)");
    record.personaName = "Professional";
    EXPECT_EQ(deliveredTextTitle(record), "Processed (Professional)");
    record.processedText = record.rawText;
    EXPECT_EQ(deliveredTextTitle(record), "Output") << "the persona changed nothing";
}

// The banner takes one flag only, so accessibility and notifications have no way to change its
// text or its warning.
TEST(PermissionTextsTest, TheBannerNeedsTheMicrophoneAlone)
{
    EXPECT_EQ(permissionBanner(true).text, "All required permissions granted");
    EXPECT_FALSE(permissionBanner(true).warns);
    EXPECT_EQ(permissionBanner(false).text, "Grant required permissions to enable transcription");
    EXPECT_EQ(permissionBanner(false).symbol, "exclamationmark.triangle.fill");
}

// Fills just the fields that the search looks at and leaves the others, the id included, at their
// defaults.
TranscriptionRecord record(std::string raw, std::string processed, std::optional<std::string> app = std::nullopt,
    std::optional<std::string> persona = std::nullopt)
{
    TranscriptionRecord made;
    made.rawText = std::move(raw);
    made.processedText = std::move(processed);
    made.appName = std::move(app);
    made.personaName = std::move(persona);
    return made;
}

class HistoryBrowserTest : public testing::Test {
protected:
    // The empty second member of the result means that the load met no problem. The records are
    // chosen so that one name or one word picks out a single position: "Terminal" occurs only as
    // an application and "Concise" only as a persona.
    HistoryBrowserTest()
    {
        browser.finishLoading({ {
                                    record("buy oat milk", "Buy oat milk."),
                                    record("ship it", "Ship it.", "Terminal"),
                                    record("Déjà vu", "Déjà vu", std::nullopt, "Concise"),
                                    record("one", "one"),
                                },
            std::nullopt });
    }

    // Returns positions in the loaded list, not records, so the expected values below are indexes
    // into the constructor's four.
    std::vector<std::size_t> found(const std::string& query)
    {
        browser.setSearchText(query);
        return browser.matches();
    }

    HistoryBrowser browser;
};

TEST_F(HistoryBrowserTest, SearchFindsTextsAndNamesInAnyCaseKeepingTheOrder)
{
    using Found = std::vector<std::size_t>;
    EXPECT_EQ(found(""), (Found { 0, 1, 2, 3 }));
    EXPECT_EQ(found("OAT"), (Found { 0 })) << "capitals find lower case";
    EXPECT_EQ(found("terminal"), (Found { 1 })) << "the application's name alone";
    EXPECT_EQ(found("concise"), (Found { 2 })) << "the persona's name alone";
    // Only "one" at position 3 has no space in its texts and no names, so it alone drops out. A
    // trimmed query would have been empty and found all four.
    EXPECT_EQ(found(" "), (Found { 0, 1, 2 })) << "a space is not trimmed";
    EXPECT_EQ(found("DÉJÀ"), (Found { 2 })) << "letters beyond ASCII lower-case too";
    EXPECT_EQ(found("deja"), (Found {})) << "accents count";
    // Relies on the query just before, which left no match while four records are loaded.
    EXPECT_EQ(browser.content(), Content::noResults);
    EXPECT_EQ(browser.countText(), "4 transcriptions") << "the count is of every record";
}

// One browser is taken through several loads with the search "ship" set throughout, so each result
// below is also a statement about a list being searched.
TEST_F(HistoryBrowserTest, EachLoadShowsLoadingAndKeepsTheSearch)
{
    browser.setSearchText("ship");
    browser.startLoading();
    EXPECT_EQ(browser.content(), Content::loading);
    EXPECT_EQ(browser.countText(), std::nullopt);
    browser.finishLoading({ { record("ship it", "Ship it.") }, std::nullopt });
    EXPECT_EQ(browser.content(), Content::list);
    EXPECT_EQ(browser.searchText(), "ship");
    EXPECT_EQ(browser.countText(), "1 transcriptions");

    // With no records at all the content is `empty`, not `noResults`, although a search is still
    // set. `noResults` needs records that the search leaves out.
    browser.finishLoading({ {}, std::nullopt });
    EXPECT_EQ(browser.content(), Content::empty);
    EXPECT_EQ(browser.countText(), "0 transcriptions");

    browser.finishLoading({ {}, std::string("The folder could not be read.") });
    EXPECT_EQ(browser.content(), Content::unreadable) << "not the same as an empty history";
    // After a failed read there is no count, since "0 transcriptions" would claim that the history
    // is empty.
    EXPECT_EQ(browser.countText(), std::nullopt);
}

} // namespace
