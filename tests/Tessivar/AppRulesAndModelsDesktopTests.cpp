// On the test desktop, with the pointer and keys of the X server: a running
// editor is bound to a persona through the section, the selector and the
// rule picker; the rule is still there when the settings are read anew from
// their file; and a dictation into the editor is rewritten with its persona
// while one into the terminal gets the default, through the on-device model
// server played by the loopback service. And the loopback OpenRouter
// service's catalogue is searched, filtered and sorted, and a model picked.
#include "Platform/Desktop/EwmhWorkspace.h"
#include "Platform/Desktop/JsonUserDefaults.h"
#include "Support/DesktopFakes.h"
#include "Support/DesktopSession.h"
#include "Support/FakeLoginItem.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ManualClock.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"
#include "Tessivar/PersonasEngineRewriter.h"
#include "Tessivar/TranscriptionDeliveryPipeline.h"
#include "TessivarCore/History/TranscriptionHistoryStore.h"
#include "TessivarCore/Rewriting/OnDevice/LocalLanguageModel.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Services/AppDetectionService.h"
#include "TessivarCore/Services/NotificationManager.h"
#include "TessivarCore/Services/PermissionManager.h"
#include "TessivarCore/Services/SoundManager.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/ModalSheet.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/Switch.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/AppRulePickerView.h"
#include "TessivarUI/Personas/AppRuleRow.h"
#include "TessivarUI/Personas/AppSelectorView.h"
#include "TessivarUI/Personas/AppSpecificPersonasSection.h"
#include "TessivarUI/Personas/ModelListModel.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"
#include "TessivarUI/Personas/OpenRouterModelPickerView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoroTask>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using tessivar::DetectedApp;

// Moves the X pointer to the middle of the widget and clicks there.
void clickOnScreen(QWidget* widget)
{
    // A failed assertion here leaves only this helper; the calling test goes on and meets the
    // consequences at its own next check.
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(spinUntil([&] { return widget->isVisible(); }, 5s));
    // Visible to Qt does not yet mean placed and mapped by the window manager, so the position is
    // read after a short wait.
    spinFor(100ms);
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    // The click travels through the X server like a user's, so a widget that is covered or off the
    // screen does not get it.
    run("xdotool", { "mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1" });
    spinFor(200ms);
}

void keys(const QStringList& arguments)
{
    // The keys are pressed one after the other and go to whatever holds the keyboard focus, so
    // callers first click or open what should receive them.
    run("xdotool", QStringList { "key", "--delay", "30" } + arguments);
    spinFor(200ms);
}

// The section in a window of its own, with the sheets the Personas tab gives it.
class RulesWindow {
public:
    RulesWindow(tessivar::AppState& appState, tessivar::AppDetectionService& applications)
        : m_appState(appState)
        , m_applications(applications)
    {
        // The section only asks for sheets and leaves showing them to its owner. Adding a rule
        // opens the selector and a given application goes straight to the picker, while the action
        // that takes an existing rule is left empty here.
        section = new tessivar::AppSpecificPersonasSection(appState,
            { [this] { presentSelector(); }, [this](DetectedApp app) { presentPicker(std::move(app)); },
                [](tessivar::AppRule) {} });
        m_window.setWindowTitle("Rules");
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(section);
        layout->addStretch();
        m_window.resize(520, 560);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    void presentSelector()
    {
        auto* sheet = new tessivar::ModalSheet(&m_window);
        auto* view = new tessivar::AppSelectorView(
            m_appState, m_applications,
            [this, sheet](DetectedApp app) {
                sheet->dismiss();
                presentPicker(std::move(app));
            },
            [sheet] { sheet->dismiss(); });
        view->answer(*sheet);
        sheet->contentLayout()->addWidget(view);
        selector = view;
        sheet->present();
    }

    void presentPicker(DetectedApp app)
    {
        auto* sheet = new tessivar::ModalSheet(&m_window);
        auto* view = new tessivar::AppRulePickerView(std::move(app), m_appState, [sheet] { sheet->dismiss(); });
        view->answer(*sheet);
        sheet->contentLayout()->addWidget(view);
        picker = view;
        sheet->present();
    }

    // The layout gives the section to the window, which deletes it. The sheets' views can vanish
    // earlier, when their sheet is dismissed, so they are held in QPointers: these turn null on
    // deletion, and the test waits for that to know that a sheet has closed.
    tessivar::AppSpecificPersonasSection* section = nullptr;
    QPointer<tessivar::AppSelectorView> selector;
    QPointer<tessivar::AppRulePickerView> picker;

private:
    tessivar::AppState& m_appState;
    tessivar::AppDetectionService& m_applications;
    QWidget m_window;
};

class AppRulesOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onTestDesktop())
            GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
        // Sends the on-device model client to the loopback service. The model variable is unset so
        // that a value from the surrounding shell does not choose the model.
        environment.set(tessivar::LocalLanguageModel::urlVariable, service.origin() + "/v1")
            .unset(tessivar::LocalLanguageModel::modelVariable);
        service.setModels({ nlohmann::json { { "id", "smol-instruct" }, { "object", "model" } }.dump() });
        // The reply contains the message it answers, so a rewritten text can be told from the
        // dictated one and still be traced to it.
        service.setModel([](const std::string& message) { return "Rewritten: " + message; });
    }

    std::unique_ptr<tessivar::AppState> openSettings()
    {
        // Each call reads settings.json anew. The state is built over the defaults object, so an
        // earlier state has to be gone before this line replaces the defaults.
        defaults = std::make_unique<platform::JsonUserDefaults>(home.path() / "settings.json");
        return std::make_unique<tessivar::AppState>(*defaults, loginItem);
    }

    // What the model server was asked last.
    std::string lastPrompt()
    {
        const auto requests = service.requestsTo("/v1/chat/completions");
        // With no request yet the prompt is empty, so a search for a persona's instruction fails
        // as an ordinary expectation instead of reading past the list.
        if (requests.empty())
            return {};
        const auto chat = nlohmann::json::parse(requests.back().body);
        return chat["messages"].back()["content"].get<std::string>();
    }

    LoopbackChatServer service;
    ScopedEnvironment environment;
    // Declared before the defaults, so the folder is removed only after the object that works on
    // the settings file has been destroyed.
    TemporaryDirectory home;
    FakeLoginItem loginItem;
    std::unique_ptr<platform::JsonUserDefaults> defaults;
    StartedPrograms programs;
};

TEST_F(AppRulesOnTheDesktop, TheEditorIsBoundToAPersonaThatOutlivesARestartAndRewritesOnlyItsDictations)
{
    // The comma operator starts the program first and then yields what waitForWindow returns. An
    // empty string means that no such window was found, which the assertions below turn into a
    // stop.
    const std::string editor = (programs.start("mousepad", {}), waitForWindow("Mousepad"));
    const std::string terminal = (programs.start("xterm", {}), waitForWindow("XTerm"));
    ASSERT_FALSE(editor.empty());
    ASSERT_FALSE(terminal.empty());
    tessivar::AppDetectionService applications(
        std::make_shared<platform::EwmhWorkspace>(), "com.tessivar.Tessivar", static_cast<int>(getpid()));

    auto appState = openSettings();
    appState->personasEnabled = true;
    // The default differs from the persona picked for the editor below, so each prompt shows
    // whether the rule or the default was applied.
    appState->selectedPersonaId = std::string("professional");
    std::string editorId;
    {
        // The block ends the window's life before the restart, because its widgets work on the
        // application state that is then destroyed.
        RulesWindow window(*appState, applications);
        spinFor(300ms);
        clickOnScreen(window.section->smartDetectionSwitch());
        ASSERT_TRUE(appState->useSmartAppDetection.get());
        clickOnScreen(window.section->addRuleButton());
        ASSERT_TRUE(spinUntil([&] { return window.selector && window.selector->isVisible(); }, 5s));
        clickOnScreen(window.selector->searchField()->lineEdit());
        run("xdotool", { "type", "--delay", "30", "mouse" });
        // Typed keys arrive through the X server with a delay, so the test waits for the whole
        // word first and then for the list to shrink to its one match.
        ASSERT_TRUE(spinUntil([&] { return window.selector->searchField()->text() == "mouse"; }, 5s));
        spinFor(200ms);
        ASSERT_TRUE(spinUntil([&] { return window.selector->applicationRows().size() == 1; }, 5s))
            << window.selector->applicationRows().size() << " applications found";
        // Read before the click, since choosing a row dismisses the selector and its view may be
        // gone afterwards.
        editorId = window.selector->shownApplications().front().bundleId;
        clickOnScreen(window.selector->applicationRows().front());
        ASSERT_TRUE(spinUntil([&] { return window.picker && window.picker->isVisible(); }, 5s));
        EXPECT_EQ(window.picker->selectedPersonaId(), "professional") << "a new rule starts on the default";
        clickOnScreen(window.picker->options().at(3)); // Concise
        // Ctrl+Return confirms the picker from the keyboard. Its QPointer turning null then shows
        // that the sheet was closed and deleted, after which the new rule must stand in the
        // section.
        keys({ "ctrl+Return" });
        ASSERT_TRUE(spinUntil([&] { return !window.picker; }, 5s));
        ASSERT_EQ(window.section->ruleRows().size(), 1u);
        EXPECT_EQ(window.section->ruleRows().front()->personaText().toStdString(), "Concise");
        // The first rule is in view, its list grown to hold it.
        tessivar::AppRuleRow* row = window.section->ruleRows().front();
        EXPECT_TRUE(
            spinUntil([&] { return row->visibleRegion().boundingRect().height() >= row->sizeHint().height(); }, 5s))
            << "shown " << row->visibleRegion().boundingRect().height() << " of " << row->sizeHint().height();
    }
    ASSERT_EQ(appState->appRules->size(), 1u);
    EXPECT_EQ(appState->appRules->front().personaId, "concise");
    EXPECT_EQ(appState->appRules->front().appName, "Mousepad");

    // A restart reads the settings anew from their file.
    appState.reset();
    // The state goes first, then the defaults it was built on. With both gone, the settings file
    // is all that can carry the rule over.
    defaults.reset();
    appState = openSettings();
    ASSERT_EQ(appState->appRules->size(), 1u);
    EXPECT_EQ(appState->appRules->front().appBundleId, editorId);
    EXPECT_EQ(appState->appRules->front().personaId, "concise");
    EXPECT_TRUE(appState->useSmartAppDetection.get());

    ManualClock clock;
    FakeAccessibilityTrust trust;
    FakeSettingsLinks links;
    tessivar::PermissionManager permissions { std::make_shared<FakeMicrophonePermission>(), trust, links, clock };
    TemporaryDirectory history;
    tessivar::TranscriptionHistoryStore store(history.path());
    tessivar::NotificationManager notifications(std::make_unique<FakeNotifications>());
    tessivar::SoundManager sounds(std::make_unique<FakeSounds>());
    // Built on the state that was read back from the file, so the rewriting below depends on the
    // saved rule and not on what the window left in memory.
    tessivar::PersonasEngineRewriter rewriter(*appState);
    std::vector<std::string> pasted;
    // Detection, rewriting and history are the real ones here, while sounds, notifications and
    // permissions stand on fakes. The front application is looked up when the pipeline asks for
    // it, so moving the focus changes the persona without building a new pipeline.
    tessivar::TranscriptionDeliveryPipeline pipeline({
        .appState = *appState,
        .permissions = permissions,
        .rewriter = rewriter,
        .history = store,
        .sounds = sounds,
        .notifications = notifications,
        .clock = clock,
        .frontApplication = [&] { return applications.currentApp.get(); },
        .paste = [&](std::string text) -> QCoro::Task<void> {
            // Only collects the text: no keys are sent, so neither the editor nor the terminal is
            // changed by the test.
            pasted.push_back(std::move(text));
            co_return;
        },
        .awaitPasteTarget = {},
    });
    const auto dictateInto = [&](const std::string& window) {
        focusWindow(window);
        ASSERT_TRUE(spinUntil([&] { return applications.currentApp->has_value(); }, 5s));
        pipeline.deliver("so um the meeting is at ten", 3.0);
        // Delivery goes on in the event loop after deliver returns. Waiting until the pipeline is
        // idle makes sure that the request has reached the service before lastPrompt reads it.
        ASSERT_TRUE(spinUntil([&] { return pipeline.isIdle(); }, 20s));
    };
    dictateInto(editor);
    EXPECT_EQ(applications.currentApp->value().bundleId, editorId);
    // The editor has a rule, so its prompt must carry the instruction of Concise. The terminal has
    // none and falls back to the selected persona, Professional.
    EXPECT_NE(lastPrompt().find(tessivar::Persona::concise().instruction), std::string::npos) << lastPrompt();
    dictateInto(terminal);
    EXPECT_NE(lastPrompt().find(tessivar::Persona::professional().instruction), std::string::npos) << lastPrompt();
    const auto records = store.getAll().result();
    ASSERT_EQ(records.size(), 2u);
    // Both may fall in the same second of the records' time stamps: compare them without their order.
    std::multiset<std::string> personas;
    // A missing persona or application name becomes an empty string, so an incomplete record shows
    // up as a difference in the comparison.
    for (const auto& record : records)
        personas.insert(record.personaName.value_or("") + " in " + record.appName.value_or(""));
    EXPECT_EQ(personas, (std::multiset<std::string> { "Concise in Mousepad", "Professional in XTerm" }));
}

// The catalogue of the loopback OpenRouter service in the model picker and its
// browser, searched, filtered and sorted with the X server's keys and pointer.
TEST(ModelBrowserOnTheDesktop, TheCatalogueIsSearchedFilteredSortedAndAModelPicked)
{
    if (!onTestDesktop())
        GTEST_SKIP() << "needs the test desktop (tests/Support/test-desktop)";
    LoopbackChatServer service;
    ScopedEnvironment environment;
    // Set before the cache is created and refreshed, so that the catalogue is fetched from the
    // loopback service.
    environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
    // Prompt and completion cost the same, so a model's place in the price order and its tier do
    // not depend on which of the two is looked at.
    const auto model = [](const std::string& id, const std::string& name, const std::string& price, int context) {
        return nlohmann::json {
            { "id", id }, { "name", name }, { "context_length", context },
            { "pricing", { { "prompt", price }, { "completion", price } } }
        }.dump();
    };
    // The entries are chosen to be told apart: two names contain "Llama", one model is free, and
    // the other three prices lie a factor of about ten from each other.
    service.setModels(
        { model("meta/llama-free", "Llama Free", "0", 8192), model("meta/llama-big", "Llama Big", "0.000001", 32000),
            model("openai/gpt-mini", "GPT Mini", "0.0000001", 128000),
            model("anthropic/claude", "Claude", "0.000009", 200000) });
    TemporaryDirectory home;
    platform::JsonUserDefaults defaults(home.path() / "settings.json");
    FakeLoginItem loginItem;
    tessivar::AppState appState(defaults, loginItem);
    tessivar::OpenRouterModelCache cache(defaults);
    // The catalogue is loaded before any view exists, so the browser opens on four models and the
    // row counts below start from a known number.
    QCoro::waitFor(cache.refresh());
    ASSERT_EQ(cache.models->size(), 4u);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* picker = new tessivar::OpenRouterModelPickerView(appState, cache);
    layout->addWidget(picker);
    window.resize(460, 160);
    window.show();
    spinFor(300ms);
    clickOnScreen(picker->modelButton());
    ASSERT_TRUE(spinUntil([&] { return picker->browser() && picker->browser()->isVisible(); }, 5s));
    // Choosing a model closes and deletes the browser; the QPointer turns null then, which is what
    // the test waits for at the end.
    QPointer<tessivar::OpenRouterModelBrowserView> browser = picker->browser();

    clickOnScreen(browser->searchField()->lineEdit());
    // Typed in capitals while the names are in mixed case: finding both Llama models shows that
    // the search ignores case.
    run("xdotool", { "type", "--delay", "30", "LLAMA" });
    ASSERT_TRUE(spinUntil([&] { return browser->rows().rowCount() == 2; }, 5s));
    // Selecting all and deleting empties the field, and the return to four rows shows that no
    // filter is left over for the sorting.
    keys({ "ctrl+a", "BackSpace" });
    ASSERT_TRUE(spinUntil([&] { return browser->rows().rowCount() == 4; }, 5s));
    // The sort menu, opened with the pointer and chosen with the keys: price, highest first.
    clickOnScreen(browser->sortPicker());
    keys({ "Down", "Down", "Return" });
    ASSERT_TRUE(spinUntil([&] { return browser->query().sortOption == tessivar::ModelSortOption::priceHigh; }, 5s));
    // At 0.000009 Claude is the dearest of the four, so it leads when the highest price comes
    // first.
    EXPECT_EQ(browser->rows().modelAt(0).id, "anthropic/claude");
    clickOnScreen(browser->priceTierPicker());
    // The number of Down presses depends on the order of the menu's entries; the wait below fails
    // if that order changes.
    keys({ "Down", "Down", "Down", "Return" });
    ASSERT_TRUE(spinUntil([&] { return browser->query().priceTier == tessivar::ModelPriceTier::standard; }, 5s));
    // Only Llama Big at 0.000001 belongs to this tier: the free model, GPT Mini at a tenth of that
    // price and Claude at nine times it drop out.
    ASSERT_EQ(browser->rows().rowCount(), 1);
    EXPECT_EQ(browser->countLabel()->text().toStdString(), "1 models");

    QListView* list = browser->list();
    // A row of a list view is painted and is no widget of its own, so clickOnScreen cannot be
    // used. The row's rectangle is in the viewport's coordinates and is mapped to the screen from
    // there.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QPoint centre = list->viewport()->mapToGlobal(first.center());
    run("xdotool", { "mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1" });
    ASSERT_TRUE(spinUntil([&] { return !browser; }, 5s)) << "choosing closes the sheet";
    // The choice must arrive in three places: the application state, the name shown by the picker
    // that opened the browser, and the stored settings, from which a later start would read it.
    EXPECT_EQ(appState.selectedOpenRouterModelId.get(), std::optional<std::string>("meta/llama-big"));
    EXPECT_EQ(picker->modelName()->text().toStdString(), "Llama Big");
    EXPECT_EQ(defaults.string("selectedOpenRouterModelId"), std::optional<std::string>("meta/llama-big"));
}

} // namespace
