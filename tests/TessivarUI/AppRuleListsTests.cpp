// What the app-specific personas section, the application selector and the
// rule picker show and store, decided without widgets.
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/State/Uuid.h"
#include "TessivarUI/Personas/AppRuleChoice.h"
#include "TessivarUI/Personas/AppRuleRows.h"
#include "TessivarUI/Personas/AppSelection.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using tessivar::AppRule;
using tessivar::DetectedApp;
using tessivar::Persona;
using tessivar::RulePersonaLine;

// The id is built from name and persona, so two rules for one application still differ:
// rule("Zeta", "a") gets "id-Zeta-a" and rule("Zeta", "d") gets "id-Zeta-d". An empty bundleId
// stands for "org.example." plus the name.
AppRule rule(std::string name, std::string personaId, std::string bundleId = {})
{
    // The braces are evaluated left to right, so personaId is read for the id before it is moved
    // into the last field.
    return { "id-" + name + "-" + personaId, bundleId.empty() ? "org.example." + name : bundleId, name, std::nullopt,
        std::move(personaId) };
}

// Joins name and persona, because the name alone could not show in which order two rules with
// equal names came out.
std::vector<std::string> namesOf(const std::vector<AppRule>& rules)
{
    std::vector<std::string> names;
    for (const auto& each : rules)
        names.push_back(each.appName + "/" + each.personaId);
    return names;
}

std::vector<std::string> namesOf(const std::vector<DetectedApp>& applications)
{
    std::vector<std::string> names;
    for (const auto& each : applications)
        names.push_back(each.name);
    return names;
}

// Encodes the image as the bytes a rule stores for its icon. The buffer writes straight into
// bytes, which therefore has to be declared first and outlive it.
std::string pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<Persona> personas()
{
    // A copy of the presets, so that a test can append to its own list. The added persona has no
    // emoji, which covers the case of a line without one.
    std::vector<Persona> all(Persona::builtInPresets().begin(), Persona::builtInPresets().end());
    all.push_back({ "plain-id", "Plain", "Say it plainly.", std::nullopt, false });
    return all;
}

TEST(AppRuleRows, ListByCodePointsKeepingEqualNamesInStoredOrder)
{
    // By code points "Z" (U+005A) comes before "b" (U+0062), and "É" (U+00C9) after both. Left
    // decomposed, the last name would begin with a plain "E" (U+0045) and land between Alpha and
    // Zeta, so the expected order holds only if names are composed before they are compared.
    const std::vector<AppRule> stored { rule("Zeta", "a"), rule("beta", "b"), rule("Alpha", "c"), rule("Zeta", "d"),
        rule("\u00c9cole", "e"), rule("E\u0301cole", "f") };
    // The decomposed É composes to the same name, so the two keep their stored order.
    EXPECT_EQ(namesOf(tessivar::rulesInDisplayOrder(stored)),
        (std::vector<std::string> { "Alpha/c", "Zeta/a", "Zeta/d", "beta/b", "\u00c9cole/e", "E\u0301cole/f" }));
    EXPECT_EQ(stored.front().appName, "Zeta") << "the stored list is not reordered";
}

TEST(AppRuleRows, PersonaLineNamesThePersonaNoPersonaOrAnUnknownOne)
{
    // This list serves only the last expectation; the table below is checked against the plain
    // personas().
    auto all = personas();
    // A persona whose identifier is "none" is found before the no-persona reading.
    all.push_back({ "none", "Literally none", "", std::string("🚫"), false });
    struct Case {
        std::string personaId;
        RulePersonaLine::Kind kind;
        std::string name;
        std::optional<std::string> emoji;
    };
    const std::vector<Case> cases {
        { "professional", RulePersonaLine::Kind::persona, "Professional", Persona::professional().emoji },
        { "plain-id", RulePersonaLine::Kind::persona, "Plain", std::nullopt },
        { "deleted-id", RulePersonaLine::Kind::unknownPersona, "", std::nullopt },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.personaId);
        const auto line = tessivar::rulePersonaLine(rule("App", testCase.personaId), personas());
        EXPECT_EQ(line.kind, testCase.kind);
        EXPECT_EQ(line.name, testCase.name);
        EXPECT_EQ(line.emoji, testCase.emoji);
    }
    // The same rule is read against two lists. Where no persona has the identifier "none" it means
    // no persona; where one does, that persona's name wins.
    EXPECT_EQ(tessivar::rulePersonaLine(rule("App", "none"), personas()).kind, RulePersonaLine::Kind::noPersona);
    EXPECT_EQ(tessivar::rulePersonaLine(rule("App", "none"), all).name, "Literally none");
}

TEST(AppRuleRows, EveryRuleCanBeEditedAndOnlyARealImageBecomesItsIcon)
{
    // The size is checked again after the round trip through PNG, so applicationOfRule has to hand
    // the image back at 16 by 16, unscaled.
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    AppRule withIcon = rule("Mousepad", "concise");
    withIcon.appIcon = pngOf(square);
    AppRule damaged = rule("Broken", "concise");
    damaged.appIcon = std::string("not an image");
    AppRule empty = rule("Empty", "concise");
    // The optional is set but holds no bytes, which is a different case from the nullopt that
    // rule() leaves.
    empty.appIcon = std::string();

    const DetectedApp edited = tessivar::applicationOfRule(withIcon);
    EXPECT_EQ(edited.bundleId, withIcon.appBundleId);
    EXPECT_EQ(edited.name, "Mousepad");
    ASSERT_TRUE(edited.icon);
    EXPECT_EQ(edited.icon->size(), QSize(16, 16));
    // Three ways to have no icon: none stored, bytes that do not decode, and no bytes at all. Each
    // must still give an application with its name, so that the rule stays editable.
    for (const AppRule& without : { rule("None", "concise"), damaged, empty }) {
        SCOPED_TRACE(without.appName);
        const DetectedApp app = tessivar::applicationOfRule(without);
        EXPECT_EQ(app.name, without.appName);
        EXPECT_FALSE(app.icon);
    }
}

// The image is null and the process 0 unless a test says otherwise, so an entry is matched by
// process only where a number is given.
platform::RunningApplication running(std::string bundleId, std::optional<std::string> name, int process = 0)
{
    return { std::move(bundleId), std::move(name), QImage(), process };
}

TEST(AppSelection, ListsOtherNamedApplicationsByName)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    auto withIcon = running("org.example.zeta", "Zeta");
    withIcon.icon = icon;
    // Four of these eight must drop out: the one with an empty identifier, the one without a name,
    // the one with our own identifier, and the one whose identifier differs but whose process is
    // our 4242.
    const std::vector<platform::RunningApplication> desktop {
        withIcon,
        running("org.example.beta", "beta"),
        running("", "No identifier"),
        running("org.example.nameless", std::nullopt),
        running("com.tessivar.Tessivar", "Tessivar"),
        running("tessivar", "Tessivar by its window", 4242),
        running("org.example.alpha", "Alpha"),
        running("org.example.alpha2", "Alpha"),
    };
    // Either half is enough to recognise ourselves: the entry "com.tessivar.Tessivar" has process
    // 0, and the entry with process 4242 has another identifier.
    const auto listed = tessivar::selectableApplications(desktop, { "com.tessivar.Tessivar", 4242 });
    EXPECT_EQ(namesOf(listed), (std::vector<std::string> { "Alpha", "Alpha", "Zeta", "beta" }));
    EXPECT_EQ(listed[0].bundleId, "org.example.alpha") << "equal names keep the desktop's order";
    EXPECT_TRUE(listed[2].icon);
    EXPECT_FALSE(listed[3].icon) << "a null image is no icon";
}

TEST(AppSelection, SearchIgnoresCaseButNotSpaces)
{
    const std::vector<DetectedApp> applications { { "a", "Alpha Writer", {} }, { "b", "mousepad", {} },
        { "c", "Zeta", {} } };
    // A space counts as a character of the search. " writer" is found inside "Alpha Writer", while
    // " mouse" and "zeta " find nothing, because no name has a space in that place. An empty
    // search keeps the whole list in its order.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases {
        { "", { "Alpha Writer", "mousepad", "Zeta" } },
        { "MOUSE", { "mousepad" } },
        { "a", { "Alpha Writer", "mousepad", "Zeta" } },
        { " writer", { "Alpha Writer" } },
        { " mouse", {} },
        { "zeta ", {} },
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE("'" + search + "'");
        EXPECT_EQ(namesOf(tessivar::applicationsMatching(applications, search)), expected);
    }
}

TEST(AppSelection, CaptionTellsWhatTheFirstRuleSelects)
{
    // Two rules share the bundle "mail". The caption must follow the first, so "Professional" is
    // expected and not "Concise".
    const std::vector<AppRule> rules { rule("Mail", "professional", "mail"), rule("Mail", "concise", "mail"),
        rule("Term", "none", "term"), rule("Old", "deleted-id", "old") };
    const std::vector<std::pair<std::string, std::string>> cases {
        { "mail", "Currently: Professional" },
        { "term", "Currently: No persona" },
        { "old", "Currently: Unknown persona" },
        { "other", "No rule set" },
    };
    for (const auto& [bundleId, caption] : cases) {
        SCOPED_TRACE(bundleId);
        EXPECT_EQ(tessivar::ruleCaption({ bundleId, "Name", {} }, rules, personas()), caption);
    }
}

TEST(AppRuleChoice, StartsOnTheRuleThenTheDefaultThenNone)
{
    // The first rule names a persona that is not among the presets. It still wins over the second
    // rule and over the default, since the choice starts on the stored identifier as it is.
    const std::vector<AppRule> rules { rule("Mail", "deleted-id", "mail"), rule("Mail", "concise", "mail") };
    const DetectedApp mail { "mail", "Mail", {} };
    const DetectedApp other { "other", "Other", {} };
    EXPECT_EQ(tessivar::initialPersonaChoice(mail, rules, std::string("professional")), "deleted-id");
    EXPECT_EQ(tessivar::initialPersonaChoice(other, rules, std::string("professional")), "professional");
    EXPECT_EQ(tessivar::initialPersonaChoice(other, rules, std::nullopt), "none");
}

TEST(AppRuleChoice, RuleCarriesANewIdentifierAndTheIconWhenThereIsOne)
{
    // Deliberately not square: the 40 by 20 picture has to come back from the rule as 128 by 128.
    QImage icon(40, 20, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    const DetectedApp app { "org.xfce.mousepad", "Mousepad", icon };
    const auto png = tessivar::AppDetectionService::getIconData(app);
    ASSERT_TRUE(png);

    const AppRule first = tessivar::ruleForChoice(app, "concise", png);
    // The same application without an icon or PNG data. It shows that the icon stays unset and,
    // further down, that a second rule for one bundle gets an identifier of its own.
    const AppRule second = tessivar::ruleForChoice({ app.bundleId, app.name, std::nullopt }, "none", std::nullopt);
    EXPECT_EQ(first.appBundleId, "org.xfce.mousepad");
    EXPECT_EQ(first.appName, "Mousepad");
    EXPECT_EQ(first.personaId, "concise");
    ASSERT_TRUE(first.appIcon);
    EXPECT_EQ(tessivar::ruleIcon(first)->size(), QSize(128, 128));
    EXPECT_FALSE(second.appIcon);
    // Has to hold before the next line, which dereferences the parsed identifier. Parsing and
    // printing again must give the same text, so an id in another spelling would fail there.
    ASSERT_TRUE(tessivar::Uuid::fromString(first.id));
    EXPECT_EQ(first.id, tessivar::Uuid::fromString(first.id)->toString()) << "upper-case text form";
    EXPECT_NE(first.id, second.id);
}

} // namespace
