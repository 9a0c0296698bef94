/*
 * Checks the lists of personas and application rules that AppState keeps, and the JSON in which
 * they are stored. The built-in personas are put in front of the stored ones at load and are not
 * written back, so indexes from 3 on are the user's. The tests write JSON into fake defaults,
 * build an AppState over it, change it, then look at the stored bytes or build another AppState to
 * see what would be loaded next. The rest covers encoding and decoding a rule and comparing
 * personas.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "TessivarCore/State/AppState.h"

namespace {

using nlohmann::json;
using platform::DefaultsData;
using platform::DefaultsValue;
using tessivar::AppRule;
using tessivar::AppState;
using tessivar::Persona;
using testing_support::FakeLoginItem;
using testing_support::FakeUserDefaults;

struct PersonasTest : testing::Test {
    FakeUserDefaults defaults;
    FakeLoginItem loginItem;

    // Parses the raw bytes, so a test sees the stored form without going through the decoder of
    // AppState. The key must hold data, since the result is dereferenced unchecked.
    json stored(const char* key) const { return json::parse(defaults.data(key)->bytes); }
    std::vector<std::string> personaIds(const AppState& state) const
    {
        std::vector<std::string> ids;
        for (const auto& persona : state.allPersonas.get())
            ids.push_back(persona.id);
        return ids;
    }
};

// Fixes every field but the id and the emoji, so two calls with the same arguments give equal
// personas.
Persona userPersona(std::string id, std::optional<std::string> emoji = std::nullopt)
{
    return Persona { std::move(id), "Pirate", "Talk like a pirate", std::move(emoji), false };
}

AppRule rule(std::string id, std::string bundle, std::string persona)
{
    return AppRule { std::move(id), std::move(bundle), "Editor", std::nullopt, std::move(persona) };
}

TEST_F(PersonasTest, BuiltInsComeFirstAndOnlyUserPersonasAreStored)
{
    {
        AppState state(defaults, loginItem);
        EXPECT_EQ(personaIds(state), (std::vector<std::string> { "cleanup", "professional", "concise" }));
        // The scissors are followed by the variation selector that asks for the emoji form. Both
        // code points belong to the value, and the comparison fails without the second.
        EXPECT_EQ(state.allPersonas->at(2).emoji, "\u2702\uFE0F");
        state.addPersona(userPersona("pirate"));
    }
    // Comparing parsed JSON ignores the order of keys. The absent emoji leaves no key at all, not
    // even a null.
    EXPECT_EQ(stored("userPersonas"),
        json::parse(R"([{"id":"pirate","name":"Pirate","instruction":"Talk like a pirate","isBuiltIn":false}])"));
    AppState state(defaults, loginItem);
    EXPECT_EQ(personaIds(state), (std::vector<std::string> { "cleanup", "professional", "concise", "pirate" }));
    EXPECT_EQ(state.allPersonas->back(), userPersona("pirate"));
}

// A list that cannot be read must not be lost when the next change overwrites its key: the old
// value is first copied to a key ending in ".unreadable".
TEST_F(PersonasTest, UnreadableStoredListIsKeptAsideBeforeTheNextWrite)
{
    // One bad element makes the whole list unreadable. Even "[]" is refused when it is stored as
    // text and not as data.
    const std::vector<std::pair<const char*, DefaultsValue>> unreadable = {
        { "lacks isBuiltIn", DefaultsData { R"([{"id":"a","name":"A","instruction":"i"}])" } },
        { "not JSON", DefaultsData { "[{" } },
        { "not an array", DefaultsData { R"({"id":"a"})" } },
        { "wrong type", DefaultsData { R"([{"id":1,"name":"A","instruction":"i","isBuiltIn":false}])" } },
        { "text, not data", std::string("[]") },
    };
    for (const auto& [name, value] : unreadable) {
        SCOPED_TRACE(name);
        FakeUserDefaults stored;
        stored.setValue("userPersonas", value);
        stored.setValue("appRules", value);
        stored.writes.clear();
        AppState state(stored, loginItem);
        EXPECT_EQ(state.allPersonas->size(), 3u);
        EXPECT_TRUE(state.appRules->empty());
        // Loading alone copies nothing; the value is set aside by the first change.
        EXPECT_TRUE(stored.writes.empty());
        EXPECT_TRUE(state.hasUnreadablePersonas());

        state.addPersona(userPersona("new"));
        state.addAppRule(rule("r", "org.example.editor", "new"));
        // The copy is the value as it was stored, including its kind, so text stays text.
        EXPECT_EQ(stored.value("userPersonas.unreadable"), value);
        EXPECT_EQ(stored.value("appRules.unreadable"), value);
        EXPECT_EQ(stored.writeCount("userPersonas.unreadable"), 1u);
        EXPECT_EQ(stored.writeCount("appRules.unreadable"), 1u);
        // The new list is readable again: three built-ins and the added persona.
        EXPECT_EQ(AppState(stored, loginItem).allPersonas->size(), 4u);
        EXPECT_TRUE(AppState(stored, loginItem).hasUnreadablePersonas()) << "the set-aside copy is still there";
    }
    EXPECT_FALSE(AppState(defaults, loginItem).hasUnreadablePersonas());
}

TEST_F(PersonasTest, EmojiIsOptionalInTheStoredForm)
{
    defaults.set("userPersonas",
        DefaultsData { R"([{"id":"a","name":"A","instruction":"i","emoji":null,"isBuiltIn":false,"extra":1},
                                                    {"id":"b","name":"B","instruction":"i","emoji":"","isBuiltIn":false}])" });
    AppState state(defaults, loginItem);
    // A null emoji is read as absent, while an empty string stays an empty string. The two are
    // different values, and the write below keeps them apart: the null key disappears and the
    // empty one remains. The unknown key "extra" does not stop the decoding.
    EXPECT_EQ(state.allPersonas->at(3).emoji, std::nullopt);
    EXPECT_EQ(state.allPersonas->at(4).emoji, "");
    EXPECT_NE(state.allPersonas->at(3), state.allPersonas->at(4));
    state.addPersona(userPersona("c"));
    EXPECT_FALSE(stored("userPersonas")[0].contains("emoji"));
    EXPECT_EQ(stored("userPersonas")[1]["emoji"], "");
}

// Identifiers are not forced to be unique, so the stored list holds two personas called "twin". An
// update changes the first match, while a delete removes every match.
TEST_F(PersonasTest, UpdateAndDeleteByIdentifier)
{
    defaults.set("userPersonas",
        DefaultsData { tessivar::encodePersonas(std::vector { userPersona("twin", "1"), userPersona("twin", "2") }) });
    AppState state(defaults, loginItem);
    defaults.writes.clear();

    // An update with an unknown id neither adds the persona nor writes the list.
    state.updatePersona(userPersona("unlisted"));
    EXPECT_TRUE(defaults.writes.empty());

    state.updatePersona(Persona { "twin", "Renamed", "Shout", std::nullopt, false });
    EXPECT_EQ(state.allPersonas->at(3).name, "Renamed");
    EXPECT_EQ(state.allPersonas->at(4).emoji, "2");

    state.deletePersona("cleanup");
    EXPECT_EQ(state.allPersonas->size(), 5u);
    // The second write comes from deleting "cleanup": a built-in stays in the list, yet the list
    // is stored again.
    EXPECT_EQ(defaults.writeCount("userPersonas"), 2u);

    state.selectedPersonaId = std::string("twin");
    EXPECT_EQ(state.currentInstruction(), "Shout");
    state.deletePersona("twin");
    EXPECT_EQ(state.allPersonas->size(), 3u);
    // Deleting the selected persona does not clear the selection. The id then points at nothing,
    // and the instruction is empty, as it is for "none".
    EXPECT_EQ(state.selectedPersonaId.get(), "twin");
    EXPECT_EQ(state.currentInstruction(), "");
    state.selectedPersonaId = std::string("none");
    EXPECT_EQ(state.currentInstruction(), "");
    state.selectedPersonaId = std::string("professional");
    EXPECT_EQ(state.currentInstruction(), "Rewrite in a professional business tone");
}

// One application has at most one rule. A new rule for the same bundle id removes the old one and
// is added at the end.
TEST_F(PersonasTest, AddingARuleReplacesTheApplicationsRule)
{
    AppState state(defaults, loginItem);
    state.addAppRule(rule("1", "org.example.editor", "cleanup"));
    state.addAppRule(rule("2", "org.example.mail", "professional"));
    int published = 0;
    auto subscription = state.appRules.observe([&](const auto&) { ++published; });
    defaults.writes.clear();

    state.addAppRule(rule("3", "org.example.editor", "none"));
    // The removal and the addition are two separate changes, so observers are told twice and the
    // list is written twice. In between, observers see the list without a rule for this
    // application.
    EXPECT_EQ(published, 2);
    EXPECT_EQ(defaults.writeCount("appRules"), 2u);
    ASSERT_EQ(state.appRules->size(), 2u);
    EXPECT_EQ(state.appRules->back().id, "3");

    EXPECT_EQ(state.getPersonaForApp("org.example.editor"), std::nullopt) << "smart detection is off";
    state.useSmartAppDetection = true;
    // The persona id is returned as it stands in the rule, though no persona is called "none".
    EXPECT_EQ(state.getPersonaForApp("org.example.editor"), "none");
    // Bundle ids are compared with regard to case.
    EXPECT_EQ(state.getPersonaForApp("ORG.EXAMPLE.EDITOR"), std::nullopt);

    state.updateAppRule(rule("2", "org.example.mail", "concise"));
    EXPECT_EQ(state.getPersonaForApp("org.example.mail"), "concise");
    defaults.writes.clear();
    state.updateAppRule(rule("missing", "x", "y"));
    EXPECT_TRUE(defaults.writes.empty());
    state.deleteAppRule("2");
    EXPECT_EQ(AppState(defaults, loginItem).appRules->size(), 1u);
}

TEST(AppRuleJson, FormAndDecoding)
{
    const auto withoutIcon = tessivar::toJson(rule("1", "org.example.editor", "cleanup"));
    // The four required fields; the icon's key is left out when there is no icon.
    EXPECT_EQ(withoutIcon.size(), 4u);
    EXPECT_FALSE(withoutIcon.contains("appIcon"));
    EXPECT_EQ(tessivar::appRuleFromJson(withoutIcon).appIcon, std::nullopt);

    AppRule withIcon = rule("1", "b", "p");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    withIcon.appIcon = std::string("\x89PNG\r\n\x1a\n\0\xff", 10);
    const auto encoded = tessivar::toJson(withIcon);
    EXPECT_EQ(encoded["appIcon"], "iVBORw0KGgoA/w==");
    EXPECT_EQ(tessivar::appRuleFromJson(encoded).appIcon, withIcon.appIcon);

    // The icon must be strict base64: the second text is the valid encoding without its "=="
    // padding and is refused. A missing personaId and an id that is a number are refused too, all
    // with the JSON library's own exception type, so callers need one catch.
    const char* refused[] = {
        R"({"id":"1","appBundleId":"b","appName":"n","personaId":"p","appIcon":"not base64"})",
        R"({"id":"1","appBundleId":"b","appName":"n","personaId":"p","appIcon":"iVBORw0KGgoA/w"})",
        R"({"id":"1","appBundleId":"b","appName":"n"})",
        R"({"id":1,"appBundleId":"b","appName":"n","personaId":"p"})",
    };
    for (const char* text : refused)
        EXPECT_THROW(tessivar::appRuleFromJson(json::parse(text)), json::exception) << text;

    const auto lenient = tessivar::appRuleFromJson(
        json::parse(R"({"id":"1","appBundleId":"b","appName":"n","personaId":"p","appIcon":null,"extra":true})"));
    EXPECT_EQ(lenient.appIcon, std::nullopt);
    EXPECT_EQ(lenient.personaId, "p");
}

// An absent emoji and an empty one must differ both in equality and in hash.
TEST(Persona, EqualityAndHashCoverEveryField)
{
    const Persona base = userPersona("a");
    Persona emptyEmoji = base;
    emptyEmoji.emoji = "";
    EXPECT_EQ(base, userPersona("a"));
    EXPECT_NE(base, emptyEmoji);
    EXPECT_EQ(std::hash<Persona> {}(base), std::hash<Persona> {}(userPersona("a")));
    EXPECT_NE(std::hash<Persona> {}(base), std::hash<Persona> {}(emptyEmoji));
}

} // namespace
