// The Personas tab driven as a user would, with key presses and clicks, over
// the real application state, login manager, catalogue and keychain service:
// personas created, edited, discarded and deleted with and without asking,
// and still there after a restart; the sections that follow the provider and
// the connection; the login and the disconnection; a damaged persona list
// and a keyring that cannot be asked; and the application's end.
#include "Support/PersonasFixture.h"

#include "TessivarCore/Services/NotificationCenter.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/DisclosureGroup.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Spinner.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/AIProviderSection.h"
#include "TessivarUI/Personas/EmojiChooser.h"
#include "TessivarUI/Personas/EmojiWell.h"
#include "TessivarUI/Personas/EnablePersonasSection.h"
#include "TessivarUI/Personas/OpenRouterConnectionBlock.h"
#include "TessivarUI/Personas/PersonaEditorSheet.h"
#include "TessivarUI/Personas/PersonaListSection.h"
#include "TessivarUI/Personas/PersonaRow.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tessivar::Persona;
using tessivar::PersonaEditorSheet;
using testing_support::PersonasFixture;
using testing_support::settle;
using testing_support::settleUntil;

// One persona with an emoji and one without, so that the tests cover both the stored and the
// absent value. Tests compare whole personas with these, so a changed field shows even where only
// another was edited.
const Persona pirate { "P1", "Pirate", "Talk like a pirate", "🦜", false };
const Persona butler { "P2", "Butler", "Answer as a butler would", std::nullopt, false };
const std::string longText = "An instruction long enough to take the two lines a row gives it and more: it goes on "
                             "and on, so that the row ends its second line with an ellipsis.";

// The click goes straight to the widget through Qt, without the desktop's pointer, and the events
// it sets off are then processed. A null button fails the test here but does not end the caller.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Lets closed sheets and alerts go, as the event loop does between events.
void letClosedGo()
{
    // Three steps: the first lets the closing run and post its deferred deletion, the second
    // delivers that deletion, which ordinary event processing may leave waiting, and the third
    // handles what the deletion sets off. QPointers to closed sheets are dependably null only
    // after this.
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
}

void pressInWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports a focused widget only for the active window, so the window is made active before
    // the focus is read.
    QApplication::setActiveWindow(window);
    QWidget* focused = QApplication::focusWidget();
    // The key goes to the focused widget as a real one would, but only if that widget is in this
    // window. Otherwise the window itself gets it, so that a focus left elsewhere cannot swallow a
    // shortcut.
    QTest::keyClick(focused && focused->window() == window ? focused : window, key, modifiers);
    settle();
}

// Moves the focus with Tab, as a user would, until the control has it.
void tabTo(QWidget& window, QWidget* control)
{
    QApplication::setActiveWindow(&window);
    // The focused widget is read again for each press, since Tab has just moved it. The bound of
    // 40 turns a control that Tab cannot reach into a failure instead of an endless loop.
    for (int presses = 0; presses < 40 && QApplication::focusWidget() != control; ++presses)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control);
}

std::vector<std::string> personaIds(const tessivar::AppState& state)
{
    // Keeps the stored order, so that a comparison also checks where a persona was added.
    std::vector<std::string> ids;
    for (const Persona& persona : state.allPersonas.get())
        ids.push_back(persona.id);
    return ids;
}

class PersonasTabTest : public testing::Test {
protected:
    // Needs an open tab with its persona sections showing and a row for the identifier. The sheet
    // belongs to the tab's side; callers that close it hold it in a QPointer.
    PersonaEditorSheet* openEditor(const std::string& personaId)
    {
        click(fixture.tab->personaList()->rowOf(personaId)->editButton());
        return fixture.tab->editorSheet();
    }
    void replaceName(PersonaEditorSheet* sheet, const char* name)
    {
        QApplication::setActiveWindow(sheet);
        sheet->nameField()->setFocus();
        // Selects the old name, so that the typed one replaces it and is not added to it.
        QTest::keyClick(sheet->nameField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sheet->nameField(), name);
    }

    // GoogleTest builds a new fixture object for each test, so settings, keychain and counters
    // start afresh.
    PersonasFixture fixture;
};

TEST_F(PersonasTabTest, KeyboardAloneCreatesAPersonaThatOutlivesARestart)
{
    // Added before the tab opens, with characters that would vanish or change the look of the row
    // if a label took them as rich text.
    fixture.appState->addPersona({ "MARKUP", "<b>Bold</b> & <i>", "Say <br> it", std::nullopt, false });
    fixture.appState->personasEnabled = true;
    auto& tab = fixture.open();
    ASSERT_TRUE(tab.showsPersonaSections());
    auto* markup = tab.personaList()->rowOf("MARKUP");
    EXPECT_EQ(markup->markButton()->accessibleName(), "<b>Bold</b> & <i>") << "a name is plain text";
    EXPECT_EQ(markup->instructionText()->text(), "Say <br> it");
    tabTo(tab, tab.addPersonaButton());
    // Space is the key that presses a focused button in Qt, so the pointer is not needed at any
    // point of this test.
    QTest::keyClick(tab.addPersonaButton(), Qt::Key_Space);
    settle();
    QPointer<PersonaEditorSheet> sheet = tab.editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->accessibleName(), "Create persona");
    QApplication::setActiveWindow(sheet);
    ASSERT_EQ(QApplication::focusWidget(), sheet->nameField());
    QTest::keyClicks(sheet->nameField(), "Pirate Pete");
    // The name alone is not enough: the shortcut obeys the same condition as the save button,
    // which stays disabled.
    pressInWindow(sheet, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(sheet->isDismissed()) << "Ctrl+Return does nothing without an instruction";
    EXPECT_FALSE(sheet->saveButton()->isEnabled());

    // Tab must leave the name field for the instruction field directly; another control between
    // them would break this path for someone typing.
    pressInWindow(sheet, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->instructionField());
    QTest::keyClicks(sheet->instructionField(), "Talk like a pirate");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    pressInWindow(sheet, Qt::Key_Return, Qt::ControlModifier);
    letClosedGo();
    EXPECT_TRUE(sheet.isNull()) << "saving closes the sheet";

    // The fixture's identifiers are predictable, so the whole persona can be compared, including
    // the emoji that was never chosen and is stored as none.
    const Persona expected { "PERSONA-1", "Pirate Pete", "Talk like a pirate", std::nullopt, false };
    EXPECT_EQ(fixture.appState->allPersonas->back(), expected);
    EXPECT_EQ(fixture.appState->selectedPersonaId.get(), std::nullopt) << "a new persona is not made the default";
    auto* row = tab.personaList()->rowOf("PERSONA-1");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isMarked());
    EXPECT_EQ(row, tab.personaList()->rows().back()) << "listed last";

    auto& restarted = fixture.restart();
    // The built-in three come first, then the added ones in the order of their making, and the
    // restart keeps that order.
    EXPECT_EQ(personaIds(*fixture.appState),
        (std::vector<std::string> { "cleanup", "professional", "concise", "MARKUP", "PERSONA-1" }));
    EXPECT_TRUE(restarted.personaList()->rowOf("PERSONA-1"));
}

TEST_F(PersonasTabTest, EditingSavesAndDiscardingAsksUntilToldNotTo)
{
    fixture.appState->addPersona(pirate);
    fixture.appState->personasEnabled = true;
    fixture.open();

    QPointer<PersonaEditorSheet> sheet = openEditor("P1");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), "Pirate");
    EXPECT_EQ(sheet->emojiWell()->text(), "🦜");
    replaceName(sheet, "Captain");
    pressInWindow(sheet, Qt::Key_Escape);
    QPointer<tessivar::ConfirmAlert> alert = sheet->discardAlert();
    ASSERT_TRUE(alert) << "changes are not dropped without asking";
    EXPECT_EQ(alert->accessibleName(), "Discard changes?");
    // Ticked, then cancelled: the sheet remembers the tick for the next alert, but the setting is
    // written only on a confirmed discard. The checks below follow both halves of that rule.
    alert->dontAskAgainBox()->setChecked(true);
    click(alert->cancelButton()); // "No, go back"
    letClosedGo();
    EXPECT_TRUE(alert.isNull());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), "Captain") << "going back keeps the edits";
    EXPECT_TRUE(fixture.appState->showPersonaDiscardConfirmation.get());

    // The edit is still there, so Escape asks again, with a new alert object; the old one is gone
    // and the pointer has to be set anew.
    pressInWindow(sheet, Qt::Key_Escape);
    alert = sheet->discardAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->dontAskAgain()) << "the box keeps its tick while the sheet lives";
    click(alert->confirmButton()); // "Yes, discard"
    letClosedGo();
    EXPECT_TRUE(sheet.isNull());
    // One confirmation does three things: it closes the sheet, leaves the persona as it was and
    // stores that the question is not to be asked again.
    EXPECT_FALSE(fixture.appState->showPersonaDiscardConfirmation.get());
    EXPECT_EQ(fixture.appState->allPersonas->back(), pirate);

    sheet = openEditor("P1");
    replaceName(sheet, "Captain");
    // With the question switched off the same key closes the sheet at once, and the edit is
    // dropped rather than saved.
    pressInWindow(sheet, Qt::Key_Escape);
    letClosedGo();
    EXPECT_TRUE(sheet.isNull()) << "no longer asked";
    EXPECT_EQ(fixture.appState->allPersonas->back(), pirate);

    sheet = openEditor("P1");
    replaceName(sheet, "Captain");
    // The emoji well's window() is the top-level widget around it. The key goes to the name field
    // if that has the focus there, and the shortcut must work from it.
    pressInWindow(sheet->emojiWell()->window(), Qt::Key_Return, Qt::ControlModifier);
    letClosedGo();
    // Only the name differs from the persona that was opened: identifier, instruction and emoji
    // pass through the editor unchanged.
    const Persona captain { "P1", "Captain", "Talk like a pirate", "🦜", false };
    EXPECT_EQ(fixture.appState->allPersonas->back(), captain);

    fixture.restart();
    EXPECT_EQ(fixture.appState->allPersonas->back(), captain);
    EXPECT_FALSE(fixture.appState->showPersonaDiscardConfirmation.get());
}

TEST_F(PersonasTabTest, TheEmojiWellTakesTypedPastedAndChosenCharacters)
{
    fixture.appState->addPersona(butler);
    fixture.appState->personasEnabled = true;
    fixture.open();
    QPointer<PersonaEditorSheet> sheet = openEditor("P2");
    auto* well = sheet->emojiWell();
    // The face is only shown, not stored: the persona still has no emoji, and saving now would
    // keep it that way.
    EXPECT_EQ(well->text().toStdString(), tessivar::EmojiWell::placeholder) << "no emoji shows the smiling face";
    QApplication::setActiveWindow(sheet);
    well->setFocus();
    // Four characters are pasted to show that the well obeys the model's limit of two: "abcd"
    // becomes "ab".
    QApplication::clipboard()->setText("abcd");
    QTest::keyClick(well, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sheet->model().emoji(), "ab");
    // Two presses empty the well again. With "ab" still in it the emoji chosen next would find no
    // room and be dropped.
    QTest::keyClick(well, Qt::Key_Backspace);
    QTest::keyClick(well, Qt::Key_Backspace);
    click(well);
    ASSERT_TRUE(sheet->emojiChooser());
    click(sheet->emojiChooser()->choices().at(1));
    EXPECT_EQ(sheet->model().emoji(), "😊");
    pressInWindow(sheet, Qt::Key_Return, Qt::ControlModifier);
    letClosedGo();
    // The butler began without an emoji, so this value can only have come from the chooser.
    EXPECT_EQ(fixture.appState->allPersonas->back().emoji, "😊");
}

TEST_F(PersonasTabTest, DeletingAsksFirstUntilToldNotTo)
{
    fixture.appState->addPersona(pirate);
    fixture.appState->addPersona(butler);
    fixture.appState->selectedPersonaId = "P1";
    fixture.appState->personasEnabled = true;
    auto& tab = fixture.open();
    EXPECT_TRUE(tab.personaList()->rowOf("P1")->isMarked());
    // The first row stands for no persona; it loses its mark while a persona is the default.
    EXPECT_FALSE(tab.personaList()->rows().front()->isMarked());

    click(tab.personaList()->rowOf("P1")->deleteButton());
    QPointer<tessivar::ConfirmAlert> alert = tab.deletePersonaAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->accessibleName(), "Delete Pirate?");
    alert->dontAskAgainBox()->setChecked(true);
    click(alert->cancelButton());
    letClosedGo();
    // Three built-in personas and the two added here.
    EXPECT_EQ(fixture.appState->allPersonas->size(), 5u) << "cancelled";
    EXPECT_TRUE(fixture.appState->showPersonaDeleteConfirmation.get());

    click(tab.personaList()->rowOf("P1")->deleteButton());
    alert = tab.deletePersonaAlert();
    ASSERT_TRUE(alert);
    // The tick made before cancelling comes back in the new alert, though the setting has not
    // changed until now.
    EXPECT_TRUE(alert->dontAskAgain());
    click(alert->confirmButton());
    letClosedGo();
    EXPECT_EQ(personaIds(*fixture.appState), (std::vector<std::string> { "cleanup", "professional", "concise", "P2" }));
    EXPECT_FALSE(fixture.appState->showPersonaDeleteConfirmation.get());
    EXPECT_EQ(fixture.appState->selectedPersonaId.get(), "P1") << "the default is left as it was";
    // The rows include the first one. Its mark needs an empty default, and "P1" is still stored,
    // so the deletion leaves the whole list unmarked.
    for (auto* row : tab.personaList()->rows())
        EXPECT_FALSE(row->isMarked()) << "a default that names no persona marks no row";

    // No alert this time: the click deletes at once, because the confirmation above stored the
    // tick.
    click(tab.personaList()->rowOf("P2")->deleteButton());
    EXPECT_FALSE(tab.deletePersonaAlert()) << "not asked again";
    EXPECT_EQ(fixture.appState->allPersonas->size(), 3u);
    // A built-in persona's row has no delete button, so the pointer is null; code that goes
    // through the rows must allow for that.
    for (const char* builtIn : { "cleanup", "professional", "concise" })
        EXPECT_FALSE(tab.personaList()->rowOf(builtIn)->deleteButton()) << builtIn;

    // Choosing the first row clears the stored default, which also ends the reference to the
    // deleted persona.
    click(tab.personaList()->rows().front()->markButton());
    EXPECT_EQ(fixture.appState->selectedPersonaId.get(), std::nullopt);
    fixture.restart();
    EXPECT_EQ(fixture.appState->allPersonas->size(), 3u);
    EXPECT_FALSE(fixture.appState->showPersonaDeleteConfirmation.get());
}

TEST_F(PersonasTabTest, AListTallerThanItsRoomScrollsWithinItsSection)
{
    fixture.appState->personasEnabled = true;
    auto& tab = fixture.open();
    auto* list = tab.personaList()->scrollArea();
    EXPECT_LT(list->height(), tessivar::PersonaListSection::listMaximumHeight) << "a short list takes its own height";
    // A maximum of zero means that the content fits and there is nothing to scroll.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    // Added while the tab is open, so the list has to follow the state by itself: fifteen
    // personas, twelve of them with two full lines of instruction.
    for (int index = 0; index < 12; ++index)
        fixture.appState->addPersona({ "P" + std::to_string(index), "Persona", longText, std::nullopt, false });
    settle();
    // The height stops exactly at the limit, and the rest is reached through the scroll bar. The
    // add button lies outside the scrolled part, so a long list cannot push it away.
    EXPECT_EQ(list->height(), tessivar::PersonaListSection::listMaximumHeight);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls inside its section";
    EXPECT_FALSE(tab.addPersonaButton()->isHidden());
}

TEST_F(PersonasTabTest, ThePlacesForViewsBuiltElsewhereFollowTheirSections)
{
    fixture.appState->selectedAIProviderId = "openrouter";
    // Stored before the tab opens, so the connected form comes up without a login.
    fixture.platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", "sk-held");
    int asked = 0;
    QPointer<QWidget> rules, picker;
    // Each function is given the tab and returns a widget made without a parent. The visibility
    // checks against the tab below hold only because the tab takes both widgets into its own
    // layout.
    tessivar::PersonasTab::Places places {
        [&](tessivar::PersonasTab&) -> QWidget* {
            ++asked;
            return rules = new QWidget;
        },
        [&](tessivar::PersonasTab& tab) -> QWidget* {
            ++asked;
            EXPECT_EQ(&tab.modelCache(), &fixture.catalogue);
            return picker = new QWidget;
        },
    };
    auto& tab = fixture.open(std::move(places));
    // The key is looked up asynchronously, so the connected form appears some time after the tab
    // does.
    settleUntil([&] { return tab.connectionBlock()->showsConnectedForm(); });
    settle();
    // Both pointers are set and the count is two, so each function was called exactly once; a
    // second call would have made a widget that nobody tracks here.
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(rules && picker);
    // isVisibleTo() asks whether the widget would show if the tab did, so the result does not
    // depend on the test's window being on screen.
    EXPECT_TRUE(picker->isVisibleTo(&tab)) << "under the connected row";
    EXPECT_FALSE(rules->isVisibleTo(&tab)) << "personas are off";
    fixture.appState->personasEnabled = true;
    settle();
    EXPECT_TRUE(rules->isVisibleTo(&tab));
    // The picker belongs to the OpenRouter connection and is hidden with it when the other
    // provider is chosen.
    click(tab.providerSection()->onDeviceOption());
    EXPECT_FALSE(picker->isVisibleTo(&tab));
}

TEST_F(PersonasTabTest, ThePersonaSectionsFollowTheProviderAndTheConnection)
{
    fixture.appState->selectedAIProviderId = "openrouter";
    fixture.appState->personasEnabled = true;
    auto& tab = fixture.open();
    // The section's switch shows the stored choice combined with the availability. Personas are
    // stored as on, yet the switch is off and disabled until OpenRouter is connected, and the
    // stored value is not touched.
    auto* enable = tab.enableSection();
    EXPECT_FALSE(tab.showsPersonaSections());
    EXPECT_FALSE(enable->enableSwitch()->isEnabled());
    EXPECT_FALSE(enable->enableSwitch()->isChecked()) << "off while OpenRouter is not connected";
    EXPECT_FALSE(enable->connectHint()->isHidden());
    EXPECT_FALSE(tab.connectionBlock()->showsConnectedForm());
    EXPECT_TRUE(fixture.appState->personasEnabled.get()) << "the stored choice stays";

    // Written behind the login manager's back, so nothing announces it; hiding and showing the tab
    // is what makes it look again.
    fixture.platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", "sk-held");
    tab.hide();
    tab.show();
    // Both conditions are awaited because the connection and the fetch finish separately. The
    // exact count is checked afterwards, when a second fetch would have shown itself.
    settleUntil([&] { return fixture.oauth->isConnected.get() && fixture.fetches > 0; });
    settle();
    EXPECT_EQ(fixture.fetches, 1) << "a stale catalogue is refreshed when the tab shows";
    EXPECT_TRUE(tab.showsPersonaSections());
    EXPECT_TRUE(enable->enableSwitch()->isChecked());
    EXPECT_FALSE(enable->description()->isHidden());
    EXPECT_TRUE(tab.connectionBlock()->showsConnectedForm());

    // Unlike a lost connection, the user's own click does change the stored choice.
    click(enable->enableSwitch());
    EXPECT_FALSE(fixture.appState->personasEnabled.get());
    EXPECT_FALSE(tab.showsPersonaSections());

    // The flag is only read when the readiness is asked for, so the tab is hidden and shown below
    // to make it ask again.
    fixture.onDeviceReady = false;
    click(tab.providerSection()->onDeviceOption());
    EXPECT_EQ(fixture.appState->selectedAIProviderId.get(), "apple-intelligence");
    EXPECT_TRUE(tab.providerSection()->connectionBlock()->isHidden());
    tab.hide();
    tab.show();
    settleUntil([&] { return !enable->enableSwitch()->isEnabled(); });
    EXPECT_FALSE(enable->moreInformation()->isHidden());
    EXPECT_EQ(
        tab.providerSection()->onDeviceStatus()->label()->text(), "Enable the on-device model in System Settings");
    // The group is opened first, since the button inside it is not there to be pressed while it is
    // closed.
    click(enable->moreInformation()->labelButton());
    click(enable->openSettingsButton());
    click(tab.providerSection()->openSettingsButton());
    // The button in the hint and the one in the provider section lead to the same function, one
    // call for each.
    EXPECT_EQ(fixture.settingsOpened, 2);
}

TEST_F(PersonasTabTest, TheProviderSectionSaysWhereTheTextGoes)
{
    auto& tab = fixture.open();
    auto* provider = tab.providerSection();
    EXPECT_TRUE(provider->onDeviceOption()->isChecked()) << "nothing stored is the on-device model";
    EXPECT_EQ(provider->processingCaption()->label()->text(), "Private on-device processing");
    EXPECT_EQ(provider->onDeviceStatus()->label()->text(), "The on-device model is ready");
    EXPECT_TRUE(provider->connectionBlock()->isHidden());

    click(provider->openRouterOption());
    EXPECT_EQ(fixture.appState->selectedAIProviderId.get(), "openrouter");
    EXPECT_EQ(provider->processingCaption()->label()->text(), "Cloud processing");
    EXPECT_TRUE(provider->onDeviceStatus()->isHidden());
    EXPECT_FALSE(provider->connectionBlock()->isHidden());
    // Without a connection there is no reason to load the catalogue, so a click on the option has
    // no effect beyond the state and the view.
    EXPECT_EQ(fixture.fetches, 0) << "choosing only stores the choice";

    // An unknown provider is treated as the on-device one, so its status line shows, but neither
    // option is ticked: the view does not claim a choice the user has not made.
    fixture.appState->selectedAIProviderId = std::string("elsewhere");
    settle();
    EXPECT_FALSE(provider->onDeviceOption()->isChecked());
    EXPECT_FALSE(provider->openRouterOption()->isChecked());
    EXPECT_FALSE(provider->onDeviceStatus()->isHidden());

    click(provider->privacyDetails()->labelButton());
    EXPECT_TRUE(provider->privacyDetails()->isExpanded());
    // findChildren() lists the buttons in the order they were added, so the last one is expected
    // to be OpenRouter's own privacy page. A link added after it would break this check.
    auto links = provider->privacyDetails()->findChildren<tessivar::SecondaryButton*>();
    ASSERT_FALSE(links.empty());
    click(links.back());
    EXPECT_EQ(fixture.openedURLs, (std::vector<std::string> { "https://openrouter.ai/privacy" }));
}

TEST_F(PersonasTabTest, ConnectsThroughTheLoginAndDisconnectsAfterAsking)
{
    fixture.appState->selectedAIProviderId = "openrouter";
    // Set only to show, further down, that disconnecting removes the key but keeps the chosen
    // model for the next connection.
    fixture.appState->selectedOpenRouterModelId = "vendor/model";
    auto& tab = fixture.open();
    auto* block = tab.connectionBlock();
    click(block->connectButton());
    // Checked right after the click, before the browser's pages are waited for, while the login is
    // still under way.
    EXPECT_FALSE(block->connectButton()->isEnabled()) << "one login at a time";
    EXPECT_EQ(block->connectButton()->text(), "Connecting...");
    EXPECT_FALSE(block->connectingSpinner()->isHidden());
    fixture.browser.waitForPages();
    // The form and the catalogue fetch both follow from the connection but need not come in the
    // same turn of the event loop.
    ASSERT_TRUE(settleUntil([&] { return block->showsConnectedForm() && fixture.fetches > 0; }));
    EXPECT_TRUE(fixture.storedKey());

    click(block->disconnectButton());
    QPointer<tessivar::ConfirmAlert> alert = tab.disconnectAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->accessibleName(), "Disconnect from OpenRouter?");
    click(alert->confirmButton());
    // The manager's state changes first; the events processed after it let the block redraw before
    // it is checked.
    ASSERT_TRUE(settleUntil([&] { return !fixture.oauth->isConnected.get(); }));
    settle();
    EXPECT_FALSE(block->showsConnectedForm());
    EXPECT_FALSE(fixture.storedKey());
    EXPECT_EQ(fixture.appState->selectedOpenRouterModelId.get(), "vendor/model");

    // A failed login shows the service's words, as text, until the next attempt.
    fixture.service.answer("/api/v1/auth/keys", { 500, R"({"error":{"message":"<b>Exchange refused</b>"}})" });
    // A second attempt with the same button, which the disconnection has brought back. This time
    // the exchange is answered with status 500.
    click(block->connectButton());
    fixture.browser.waitForPages();
    ASSERT_TRUE(settleUntil([&] { return !fixture.oauth->isAuthenticating.get(); }));
    settle();
    ASSERT_TRUE(fixture.oauth->authError.get());
    EXPECT_FALSE(block->errorLine()->isHidden());
    EXPECT_EQ(block->errorLine()->label()->text().toStdString(), *fixture.oauth->authError.get());
    // Plain text matters because the message comes from outside: as rich text the <b> would be
    // taken as formatting and not shown.
    EXPECT_EQ(block->errorLine()->label()->textFormat(), Qt::PlainText);
}

TEST_F(PersonasTabTest, ClosingTheTabDuringALoginIsHarmless)
{
    fixture.appState->selectedAIProviderId = "openrouter";
    // Keeps the key exchange open, so that the tab can be destroyed at a moment when its login is
    // certainly still running.
    fixture.service.staySilent("/api/v1/auth/keys");
    fixture.open();
    click(fixture.tab->connectionBlock()->connectButton());
    ASSERT_TRUE(settleUntil([&] { return !fixture.service.requestsTo("/api/v1/auth/keys").empty(); }));
    // The manager is owned by the fixture and outlives the tab. When the exchange ends, nothing
    // may call back into the destroyed view.
    fixture.tab.reset();
    fixture.service.clearMisbehaviour();
    fixture.service.release();
    fixture.browser.waitForPages();
    ASSERT_TRUE(settleUntil([&] { return !fixture.oauth->isAuthenticating.get(); }));
    // The service gave up on the held exchange; the login ended on its own, with its reason.
    EXPECT_FALSE(fixture.oauth->isConnected.get());
    ASSERT_TRUE(fixture.oauth->authError.get());
    // The error is held by the manager and not by the tab, so a new tab shows why the earlier
    // login failed and offers the button again.
    auto* block = fixture.open().connectionBlock();
    EXPECT_FALSE(block->showsConnectedForm());
    EXPECT_TRUE(block->connectButton()->isEnabled());
    EXPECT_FALSE(block->errorLine()->isHidden());
}

TEST_F(PersonasTabTest, AKeyringThatCannotBeAskedIsNamedInTheWindow)
{
    fixture.appState->selectedAIProviderId = "openrouter";
    // Set before the tab opens, so that its first question to the keyring already fails.
    fixture.platformKeychain->setState(testing_support::FakeKeychain::State::unavailable);
    auto& tab = fixture.open();
    settleUntil([&] { return fixture.oauth->keyringProblem.get().has_value(); });
    settle();
    auto* line = tab.connectionBlock()->keyringLine();
    EXPECT_FALSE(line->isHidden());
    // Only part of the text is compared, since the line may carry advice around the reason.
    EXPECT_NE(line->label()->text().toStdString().find("The keyring is unavailable: locked"), std::string::npos);

    fixture.platformKeychain->setState(testing_support::FakeKeychain::State::available);
    // The tab asks the keyring again when it is shown. The same line widget is checked afterwards,
    // so the message has to be withdrawn and not merely left behind on an old widget.
    tab.hide();
    tab.show();
    settleUntil([&] { return !fixture.oauth->keyringProblem.get().has_value(); });
    settle();
    EXPECT_TRUE(line->isHidden());
}

TEST_F(PersonasTabTest, ADamagedPersonaListIsToldAndKeptAside)
{
    // The JSON stops in the middle of an object, so it cannot be read as a list.
    fixture.defaults.set("userPersonas", platform::DefaultsData { "[{\"id\":" });
    // The state reads the settings when it is built, so it is made again after the damage; the
    // fixture's first one had already read them.
    fixture.appState = std::make_unique<tessivar::AppState>(fixture.defaults, fixture.loginItem);
    fixture.appState->personasEnabled = true;
    auto& tab = fixture.open();
    EXPECT_FALSE(tab.personaList()->unreadableNotice()->isHidden());

    tab.presentCreatePersona();
    auto* sheet = tab.editorSheet();
    QTest::keyClicks(sheet->nameField(), "Pirate");
    QTest::keyClicks(sheet->instructionField(), "Talk like a pirate");
    // This save is the dangerous moment: it writes a new list over the damaged one, so the old
    // bytes must have been copied to the second key to survive.
    sheet->save();
    letClosedGo();
    EXPECT_EQ(fixture.defaults.value("userPersonas.unreadable"),
        platform::DefaultsValue(platform::DefaultsData { "[{\"id\":" }));
    auto& restarted = fixture.restart();
    // The list itself can be read again, as the new persona's row shows, yet the notice stays
    // across the restart, so the user still learns of the data set aside.
    EXPECT_FALSE(restarted.personaList()->unreadableNotice()->isHidden());
    EXPECT_TRUE(restarted.personaList()->rowOf("PERSONA-1"));
}

TEST_F(PersonasTabTest, TheApplicationsEndClosesTheSheetsButNotTheDisconnectAlert)
{
    fixture.appState->addPersona(pirate);
    fixture.appState->personasEnabled = true;
    fixture.appState->selectedAIProviderId = "openrouter";
    fixture.platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", "sk-held");
    auto& tab = fixture.open();
    // The connection is found asynchronously, and without it neither the persona rows nor the
    // disconnect button can be used.
    ASSERT_TRUE(settleUntil([&] { return tab.showsPersonaSections(); }));
    click(tab.connectionBlock()->disconnectButton());
    QPointer<tessivar::ConfirmAlert> disconnect = tab.disconnectAlert();
    // QTest hands the click to the button directly, so the alert that is already open does not
    // stand in the way and three dialogs can be open together.
    click(tab.personaList()->rowOf("P1")->deleteButton());
    QPointer<tessivar::ConfirmAlert> remove = tab.deletePersonaAlert();
    tab.presentEditPersona(pirate);
    QPointer<PersonaEditorSheet> sheet = tab.editorSheet();
    ASSERT_TRUE(disconnect && remove && sheet);

    // The notification goes through the process-wide centre, as at a real end of the application,
    // and not to this tab alone.
    tessivar::NotificationCenter::defaultCenter().post(tessivar::willTerminateNotification);
    letClosedGo();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(remove.isNull());
    // Only the dialogs about personas answer the notification. The key is still held below, so
    // leaving this alert open has not disconnected anything either.
    EXPECT_FALSE(disconnect.isNull());
    EXPECT_EQ(fixture.appState->allPersonas->size(), 4u) << "closing is not confirming";
    EXPECT_TRUE(fixture.storedKey());
}

TEST_F(PersonasTabTest, TheSheetsGoWithTheTabThatOpenedThem)
{
    fixture.appState->addPersona(pirate);
    fixture.appState->personasEnabled = true;
    QWidget window;
    // The window is the parent and would delete the tab with itself; deleting the tab earlier, as
    // below, takes it off the window's list, so it is not deleted twice.
    auto* tab = new tessivar::PersonasTab(*fixture.appState, fixture.services(), {}, &window);
    window.show();
    settle();
    tab->presentEditPersona(pirate);
    QPointer<PersonaEditorSheet> sheet = tab->editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &window) << "a sheet blocks the whole window";
    // The sheet is a child of the window, so Qt's ownership would not remove it with the tab. The
    // tab has to do that itself and at once: the pointer is checked without processing any events
    // in between.
    delete tab; // another tab chosen, or the window's content rebuilt
    EXPECT_TRUE(sheet.isNull()) << "no sheet is left to call back into the tab";
}

} // namespace
