// The Personas tab on the test desktop, driven with the real pointer and
// keyboard through the X server: personas made, edited, discarded and
// deleted with the settings in a real file, still there when the program
// starts again over that file; OpenRouter connected through the real login
// with the key kept in the desktop's keyring and removed on disconnecting;
// and a keyring that never answers named in the window.
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Platform/Desktop/SecretServiceKeychain.h"
#include "Support/DesktopSession.h"
#include "Support/EventLoop.h"
#include "Support/FakeLoginItem.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"
#include "Support/TestBrowser.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/ConfirmAlert.h"
#include "TessivarUI/Components/PrimaryButton.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Personas/OpenRouterConnectionBlock.h"
#include "TessivarUI/Personas/PersonaEditorSheet.h"
#include "TessivarUI/Personas/PersonaListSection.h"
#include "TessivarUI/Personas/PersonaRow.h"
#include "TessivarUI/Personas/PersonasTab.h"
#include "TessivarUI/Personas/PersonasViewPieces.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// A press of the real pointer in the middle of the widget, or at a point of it.
void pointAndClick(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    // A failed assertion returns from this helper only; the test is marked as failed but its body
    // goes on, so the tests check the effect of a click themselves.
    ASSERT_TRUE(widget);
    ASSERT_TRUE(spinUntil([&] { return widget->isVisible(); }, 5s));
    // The walk goes up through the parents, so with nested scroll areas each one brings the widget
    // into view. Without it the real pointer would press whatever lies at the hidden widget's
    // coordinates.
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(outer))
            area->ensureWidgetVisible(widget);
    }
    spinFor(150ms);
    // Mapped only after the scrolling and the wait, because scrolling changes the global position.
    // With no point given, a 100 by 30 widget is pressed at (49, 14) in its own coordinates.
    const QPoint centre = widget->mapToGlobal(at.value_or(widget->rect().center()));
    run("xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) });
    spinFor(100ms);
    run("xdotool", { "click", "1" });
    spinFor(300ms);
}

// Keys and text typed on the real keyboard, into the window that has the focus.
void type(const QString& text)
{
    run("xdotool", { "type", "--delay", "20", text });
    spinFor(200ms);
}

void press(const QString& keys)
{
    run("xdotool", { "key", keys });
    spinFor(300ms);
}

// Takes every call to the keyring's name and never answers, like a keyring
// waiting on a password prompt that nobody sees.
class SilentKeyring final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt that the message was dealt with, so no reply of any kind goes out
    // and the caller waits until its own limit. With false, Qt would send an error reply at once
    // and the time limit would not be reached.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// makeServices() builds what outlasts a restart, the keychain service and the login manager;
// start() builds what a restart replaces. A test calls makeServices() once and first, since
// start() dereferences the login manager.
class PersonasDesktopTest : public testing::Test {
protected:
    // Points the endpoint at the loopback server before makeServices() creates anything that could
    // read the variable.
    PersonasDesktopTest() { environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin()); }

    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "runs on the test desktop only";
    }

    // The limit is how long the keychain waits for the keyring. The test with the silent keyring
    // passes half a second, well inside the ten seconds it then waits for the message.
    void makeServices(std::chrono::milliseconds keyringLimit = 10s)
    {
        keychain = std::make_unique<tessivar::KeychainService>(
            std::make_shared<platform::SecretServiceKeychain>(keyringLimit));
        tessivar::OpenRouterOAuthManager::Dependencies dependencies;
        // A raw pointer: the manager does not own the keychain service, which therefore has to
        // outlive it.
        dependencies.keychain = keychain.get();
        dependencies.network = std::make_shared<tessivar::OpenRouterNetworkService>();
        dependencies.openBrowser = [this](const std::string& url) { return browser.open(url); };
        // The same bytes in each run, as many as are asked for: a count of 4 gives four times
        // 0x33.
        dependencies.randomBytes = [](std::size_t count) { return std::optional(std::string(count, '\x33')); };
        dependencies.callbackPort = 0;
        oauth = std::make_unique<tessivar::OpenRouterOAuthManager>(std::move(dependencies));
    }

    // The program starting: the settings read from the file, the tab in its window.
    tessivar::PersonasTab& start()
    {
        // The old tab goes before the state it refers to, and the state before the settings object
        // it was built on. Only then is the file read again, by a new object over the same path.
        tab.reset();
        state.reset();
        defaults = std::make_unique<platform::JsonUserDefaults>(folder.path() / "settings.json");
        state = std::make_unique<tessivar::AppState>(*defaults, loginItem);
        catalogue = std::make_unique<tessivar::OpenRouterModelCache>(
            *defaults, []() -> QCoro::Task<std::vector<tessivar::OpenRouterModel>> { co_return {}; });
        tessivar::PersonasTab::Services services { *oauth, *catalogue, []() -> QCoro::Task<bool> { co_return true; },
            [](const std::string&) {}, [] {} };
        tab = std::make_unique<tessivar::PersonasTab>(*state, services, tessivar::PersonasTab::Places {});
        tab->setWindowTitle("Personas");
        tab->resize(620, 900);
        tab->show();
        // xdotool's keys reach whichever window has the focus, so the tab's window is given it
        // before a test types.
        const auto window = waitForWindow("PersonasDesktopTests");
        if (!window.empty())
            focusWindow(window);
        spinFor(300ms);
        return *tab;
    }

    std::string keyringHolds()
    {
        // The timeout ends a lookup that would otherwise hang on a keyring prompt. When no item
        // matches, nothing is printed, so a removed key reads as empty text.
        return run("timeout",
            { "10", "secret-tool", "lookup", "service", "com.tessivar.Tessivar", "account", "api-key-openrouter" })
            .output;
    }

    // Members are destroyed from the last to the first: the tab, then the catalogue and the state,
    // then the settings, and after them the login manager and its keychain. Moving a declaration
    // changes that order and can leave a reference dangling.
    LoopbackChatServer service;
    ScopedEnvironment environment;
    TestBrowser browser;
    TemporaryDirectory folder;
    FakeLoginItem loginItem;
    std::unique_ptr<tessivar::KeychainService> keychain;
    std::unique_ptr<tessivar::OpenRouterOAuthManager> oauth;
    std::unique_ptr<platform::JsonUserDefaults> defaults;
    std::unique_ptr<tessivar::AppState> state;
    std::unique_ptr<tessivar::OpenRouterModelCache> catalogue;
    std::unique_ptr<tessivar::PersonasTab> tab;
};

TEST_F(PersonasDesktopTest, PersonasMadeWithThePointerAndKeysOutliveARestart)
{
    makeServices();
    start();
    state->personasEnabled = true;
    spinFor(200ms);

    pointAndClick(tab->addPersonaButton());
    // A QPointer turns null when the sheet is destroyed, which is how the waits below see that it
    // has closed.
    QPointer<tessivar::PersonaEditorSheet> sheet = tab->editorSheet();
    ASSERT_TRUE(sheet);
    // Letters typed before the field has the focus would be lost or go elsewhere.
    ASSERT_TRUE(spinUntil([&] { return sheet->nameField()->hasFocus(); }, 5s)) << "the sheet takes the keyboard";
    type("Pirate");
    press("Tab");
    type("Talk like a pirate");
    press("ctrl+Return");
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull(); }, 5s));
    // Three built-in personas and the new one, which is added at the end, so back() finds it.
    ASSERT_EQ(state->allPersonas->size(), 4u);
    const std::string id = state->allPersonas->back().id;
    EXPECT_EQ(id.size(), 36u) << "a fresh UUID";

    // Edited, then the edit discarded after asking.
    pointAndClick(tab->personaList()->rowOf(id)->editButton());
    sheet = tab->editorSheet();
    ASSERT_TRUE(sheet);
    pointAndClick(sheet->nameField());
    press("ctrl+a");
    type("Captain");
    press("Escape");
    // The sheet is tested first: had Escape closed it without asking, the wait would fail instead
    // of calling through a null pointer.
    ASSERT_TRUE(spinUntil([&] { return sheet && sheet->discardAlert(); }, 5s));
    pointAndClick(sheet->discardAlert()->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull(); }, 5s));
    EXPECT_EQ(state->allPersonas->back().name, "Pirate");

    // Edited and saved.
    pointAndClick(tab->personaList()->rowOf(id)->editButton());
    sheet = tab->editorSheet();
    ASSERT_TRUE(sheet);
    pointAndClick(sheet->instructionField());
    // The click leaves the text cursor wherever the pointer hit the text; this moves it to the
    // end, so that the typed words follow "pirate".
    press("ctrl+End");
    type(", arr");
    pointAndClick(sheet->saveButton());
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull(); }, 5s));
    EXPECT_EQ(state->allPersonas->back().instruction, "Talk like a pirate, arr");

    // The tab and the state are new objects from here on, so the row is looked up again by its
    // identifier, which the file has kept.
    start();
    ASSERT_EQ(state->allPersonas->size(), 4u) << "the persona is in the settings file";
    EXPECT_EQ(state->allPersonas->back().instruction, "Talk like a pirate, arr");

    // Deleted after asking, with the question switched off for later.
    pointAndClick(tab->personaList()->rowOf(id)->deleteButton());
    QPointer<tessivar::ConfirmAlert> alert = tab->deletePersonaAlert();
    ASSERT_TRUE(alert);
    // On the box itself: the check box's row is wider than its text.
    pointAndClick(alert->dontAskAgainBox(), QPoint(8, alert->dontAskAgainBox()->height() / 2));
    // The tick alone changes no setting; it is stored when the deletion is confirmed.
    pointAndClick(alert->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return alert.isNull(); }, 5s));
    EXPECT_EQ(state->allPersonas->size(), 3u);
    EXPECT_FALSE(state->showPersonaDeleteConfirmation.get());

    start();
    EXPECT_EQ(state->allPersonas->size(), 3u);
    EXPECT_FALSE(state->showPersonaDeleteConfirmation.get());
}

TEST_F(PersonasDesktopTest, ConnectsThroughTheLoginAndTheKeyLeavesTheKeyringOnDisconnecting)
{
    makeServices();
    start();
    state->selectedAIProviderId = "openrouter";
    spinFor(200ms);
    auto* block = tab->connectionBlock();
    pointAndClick(block->connectButton());
    browser.waitForPages();
    ASSERT_TRUE(spinUntil([&] { return block->showsConnectedForm(); }, 15s));
    ASSERT_EQ(service.issuedKeys().size(), 1u);
    // Read by a separate program, so the key must have reached the desktop's keyring and not just
    // the manager's memory.
    EXPECT_EQ(keyringHolds(), *service.issuedKeys().begin());

    pointAndClick(block->disconnectButton());
    QPointer<tessivar::ConfirmAlert> alert = tab->disconnectAlert();
    ASSERT_TRUE(alert);
    pointAndClick(alert->confirmButton());
    ASSERT_TRUE(spinUntil([&] { return !block->showsConnectedForm(); }, 15s));
    EXPECT_EQ(keyringHolds(), "") << "the key is gone from the keyring";
}

TEST_F(PersonasDesktopTest, ClosingTheWindowDuringALoginIsHarmless)
{
    makeServices();
    start();
    state->selectedAIProviderId = "openrouter";
    // Holds the login at a known point: the key exchange is requested but not answered, so the
    // window can be closed while it is pending.
    service.staySilent("/api/v1/auth/keys");
    spinFor(200ms);
    pointAndClick(tab->connectionBlock()->connectButton());
    ASSERT_TRUE(spinUntil([&] { return !service.requestsTo("/api/v1/auth/keys").empty(); }, 10s));
    tab->close();
    // Only the tab is destroyed. The login manager belongs to the fixture and carries the login on
    // without a view.
    tab.reset();
    service.clearMisbehaviour();
    service.release();
    browser.waitForPages();
    ASSERT_TRUE(spinUntil([&] { return !oauth->isAuthenticating.get(); }, 15s));
    EXPECT_EQ(keyringHolds(), "");
    // A second tab over the same manager, to show that the ended login does not leave the connect
    // button blocked.
    auto& again = start();
    EXPECT_TRUE(again.connectionBlock()->connectButton()->isEnabled());
}

// Run on a desktop without a keyring, where a silent one takes its name.
TEST_F(PersonasDesktopTest, AKeyringThatNeverAnswersIsNamedInTheWindow)
{
    auto bus = QDBusConnection::sessionBus();
    SilentKeyring silent;
    if (!bus.registerService("org.freedesktop.secrets"))
        GTEST_SKIP() << "a real keyring answers here";
    // SubPath sends calls for the paths below the root to the same object, so whichever keyring
    // object is asked, the answer stays away.
    ASSERT_TRUE(bus.registerVirtualObject("/", &silent, QDBusConnection::SubPath));
    makeServices(500ms);
    start();
    state->selectedAIProviderId = "openrouter";
    auto* line = tab->connectionBlock()->keyringLine();
    ASSERT_TRUE(spinUntil([&] { return line->isVisible(); }, 10s));
    EXPECT_NE(line->label()->text().toStdString().find("The keyring did not answer in time"), std::string::npos);
    // The tab goes before the name is given up, and the object is unregistered while it still
    // exists: it is local to this test, whereas the bus connection is shared by the process.
    tab.reset();
    bus.unregisterObject("/", QDBusConnection::UnregisterTree);
    bus.unregisterService("org.freedesktop.secrets");
}

} // namespace
