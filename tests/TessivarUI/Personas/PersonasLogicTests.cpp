// What the Personas tab decides without a widget: whether personas can be
// used and which line says why not, the persona editor's texts, changes, save
// and cancel, the emoji's two-character rule, and the list's default mark.
#include "TessivarUI/Personas/PersonaEditorModel.h"
#include "TessivarUI/Personas/PersonaListModel.h"
#include "TessivarUI/Personas/PersonasAvailability.h"

#include <gtest/gtest.h>

namespace {

using tessivar::EnablePersonasHint;
using tessivar::Persona;
using tessivar::PersonaEditorModel;

// An ordinary persona for the cases below; callers choose only whether it has an emoji.
Persona userPersona(std::optional<std::string> emoji = std::nullopt)
{
    return { "A1B2", "Pirate", "Talk like a pirate", std::move(emoji), false };
}

// On the on-device provider only the model's readiness counts, and on OpenRouter only the
// connection. Several rows set the other input to the opposite value, so a mix-up of the two would
// show.
TEST(PersonasAvailability, FollowsTheChosenProvider)
{
    struct Case {
        const char* name;
        std::optional<std::string> provider;
        bool connected, onDeviceReady, available;
        EnablePersonasHint hint;
    };
    // An identifier that is not exactly "openrouter" falls back to the on-device rules. That is
    // why "OpenRouter" with capitals and no model gives the hint about the missing model and not
    // the one about connecting.
    const Case cases[] = {
        { "nothing stored, model ready", std::nullopt, false, true, true, EnablePersonasHint::description },
        { "nothing stored, no model", std::nullopt, true, false, false, EnablePersonasHint::onDeviceModelMissing },
        { "on-device, no model", "apple-intelligence", true, false, false, EnablePersonasHint::onDeviceModelMissing },
        { "an unknown provider is the on-device one", "elsewhere", true, true, true, EnablePersonasHint::description },
        { "OpenRouter, connected", "openrouter", true, false, true, EnablePersonasHint::description },
        { "OpenRouter, not connected", "openrouter", false, true, false, EnablePersonasHint::connectOpenRouter },
        { "the identifier is case-sensitive", "OpenRouter", false, false, false,
            EnablePersonasHint::onDeviceModelMissing },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const tessivar::PersonasAvailabilityInputs inputs { test.provider, test.connected, test.onDeviceReady };
        EXPECT_EQ(tessivar::isPersonasAvailable(inputs), test.available);
        EXPECT_EQ(tessivar::enablePersonasHint(inputs), test.hint);
    }
    // The fallback has an identifier of its own, the same one that is stored when the on-device
    // option is chosen.
    EXPECT_EQ(tessivar::effectiveProviderId(std::nullopt), "apple-intelligence");
}

TEST(PersonaEditorModel, CountsChangesFromWhereTheSheetStarted)
{
    auto create = PersonaEditorModel::creating();
    EXPECT_EQ(create.title(), "Create persona");
    EXPECT_FALSE(create.hasChanges());
    // The argument says whether the user wants to be asked. Asking takes both that and a change:
    // here nothing has changed, so the sheet closes even with true.
    EXPECT_EQ(create.cancel(true), PersonaEditorModel::CancelOutcome::close);
    create.setEmoji("🦜");
    EXPECT_TRUE(create.hasChanges()) << "an emoji alone is a change";
    // Saving needs a name and an instruction; the emoji is optional and cannot make up for either.
    EXPECT_FALSE(create.canSave());
    EXPECT_EQ(create.cancel(true), PersonaEditorModel::CancelOutcome::askToDiscard);
    EXPECT_EQ(create.cancel(false), PersonaEditorModel::CancelOutcome::close);

    auto edit = PersonaEditorModel::editing(userPersona());
    EXPECT_EQ(edit.title(), "Edit Persona");
    EXPECT_EQ(edit.emoji(), "") << "an absent emoji is empty text";
    EXPECT_FALSE(edit.hasChanges());
    edit.setName("Pirates");
    EXPECT_TRUE(edit.hasChanges());
    // Changes are found by comparing with the starting values, not by a flag set on the first
    // edit, so "Pirate" to "Pirates" and back counts as none.
    edit.setName("Pirate");
    EXPECT_FALSE(edit.hasChanges()) << "changed and changed back";
    edit.setInstruction("");
    EXPECT_FALSE(edit.canSave());
    edit.setInstruction(" ");
    EXPECT_TRUE(edit.canSave()) << "white space is text: nothing is trimmed";
}

TEST(PersonaEditorModel, KeepsTwoCharactersOfTheEmoji)
{
    const std::string family = "👨‍👩‍👧"; // five code points, one character
    struct Case {
        const char* name;
        // Each entry is a separate call to appendEmoji(), so the limit is tested both within one
        // paste and across several choices.
        std::vector<std::string> entered; // one entry a change
        std::string kept;
    };
    // The first two characters win and later ones are dropped: after the parrot and the flag there
    // is no room for the anchor. Counting code points would cut the family emoji apart.
    const Case cases[] = {
        { "four letters pasted", { "abcd" }, "ab" },
        { "three emoji chosen one by one", { "🦜", "🏴‍☠️", "⚓" }, "🦜🏴‍☠️" },
        { "a joined emoji counts once", { family, family, "x" }, family + family },
        { "one character stays", { "✨" }, "✨" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto model = PersonaEditorModel::creating();
        for (const std::string& entered : test.entered)
            model.appendEmoji(entered);
        EXPECT_EQ(model.emoji(), test.kept);
    }
    auto model = PersonaEditorModel::creating();
    // Removal also works on whole characters. The first call takes the parrot, the second the
    // whole family with its five code points, and the third finds nothing and does no harm.
    model.setEmoji(family + "🦜");
    model.removeLastEmojiCharacter();
    EXPECT_EQ(model.emoji(), family);
    model.removeLastEmojiCharacter();
    model.removeLastEmojiCharacter();
    EXPECT_EQ(model.emoji(), "");
}

TEST(PersonaEditorModel, SavesAsTypedWithANewOrTheSameIdentifier)
{
    auto create = PersonaEditorModel::creating();
    create.setName("  Spaced  ");
    create.setInstruction("Say it <b>plainly</b>");
    // A creation takes its identifier from the function passed in, while spaces and markup go into
    // the persona exactly as typed.
    const Persona created = create.savedPersona([] { return std::string("NEW-ID"); });
    EXPECT_EQ(created, (Persona { "NEW-ID", "  Spaced  ", "Say it <b>plainly</b>", std::nullopt, false }));

    auto edit = PersonaEditorModel::editing(userPersona("🦜"));
    edit.setEmoji("");
    // The function throws so that the test fails if saving an edit asks for a new identifier; the
    // stored one must stay, or the edit would no longer match its persona.
    const Persona edited = edit.savedPersona([]() -> std::string { throw std::logic_error("no new identifier"); });
    EXPECT_EQ(edited.id, "A1B2");
    EXPECT_EQ(edited.emoji, std::nullopt) << "a cleared emoji is stored as none";
    auto unchanged = PersonaEditorModel::editing(Persona::professional());
    // Saved without an edit, a persona comes back equal in each field, and no identifier function
    // is needed.
    EXPECT_EQ(unchanged.savedPersona(nullptr), Persona::professional());
}

TEST(PersonaList, MarksTheStoredDefaultOnly)
{
    const Persona pirate = userPersona();
    // The row for no persona is marked only when nothing is stored, not whenever no other row
    // matches.
    EXPECT_TRUE(tessivar::isNoPersonaMarked(std::nullopt));
    EXPECT_FALSE(tessivar::isPersonaMarked(std::nullopt, pirate));
    EXPECT_TRUE(tessivar::isPersonaMarked(std::string("A1B2"), pirate));
    // A default that matches no persona marks no row at all.
    EXPECT_FALSE(tessivar::isNoPersonaMarked(std::string("deleted")));
    EXPECT_FALSE(tessivar::isPersonaMarked(std::string("deleted"), pirate));

    EXPECT_EQ(tessivar::deletePersonaAlertTitle(pirate), "Delete Pirate?");
    // Without a persona to name, the title falls back to a general question.
    EXPECT_EQ(tessivar::deletePersonaAlertTitle(std::nullopt), "Delete persona?");
    // False means that the user has switched the question off.
    EXPECT_EQ(tessivar::personaDeletion(false), tessivar::PersonaDeletion::deleteAtOnce);
}

} // namespace
