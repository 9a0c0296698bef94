// The model picker and the model browser over the real catalogue, fetched
// from the loopback OpenRouter service, driven with clicks and keys: search,
// filters, sort and the pick; the picker's three states; and a sheet that is
// closed, or a picker that goes away, while the catalogue loads.
#include "Support/EventLoop.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ScopedEnvironment.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Components/MenuPicker.h"
#include "TessivarUI/Components/RowButton.h"
#include "TessivarUI/Components/SearchField.h"
#include "TessivarUI/Components/SecondaryButton.h"
#include "TessivarUI/Components/TextLabel.h"
#include "TessivarUI/Components/WrappedText.h"
#include "TessivarUI/Personas/ModelListModel.h"
#include "TessivarUI/Personas/OpenRouterModelBrowserView.h"
#include "TessivarUI/Personas/OpenRouterModelPickerView.h"

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using testing_support::settle;
using testing_support::settleUntil;

constexpr const char* modelsPath = "/api/v1/models";

// Writes one model as the service's JSON. Prices are strings and the context length is a number,
// and nlohmann turns a braced list of pairs that start with a string into an object.
std::string modelObject(const std::string& id, const std::string& name, const std::string& prompt,
    const std::string& completion, int context, const std::string& modality = "text->text")
{
    return nlohmann::json {
        { "id", id }, { "name", name }, { "context_length", context },
        { "pricing", { { "prompt", prompt }, { "completion", completion } } },
        { "architecture", { { "modality", modality } } }
    }.dump();
}

// The OpenRouter service on loopback, named to the program before the catalogue is made.
struct LoopbackOpenRouter {
    // The members exist before this body runs, so the service already has an origin to give. The
    // variable must be set before the cache fetches for the first time.
    LoopbackOpenRouter() { environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin()); }

    testing_support::LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
};

// Serves five models over loopback, four for text and one for images, so each list and count also
// shows whether the image model is kept out. The models are set in the constructor, but nothing is
// fetched until a test calls load() or refreshes.
class ModelViewsTest : public testing::Test {
protected:
    ModelViewsTest()
    {
        service.setModels({
            modelObject("meta/llama-free", "Llama Free", "0", "0", 8192),
            modelObject("openai/gpt-mini", "GPT Mini", "0.0000001", "0.0000004", 128000),
            modelObject("anthropic/claude-big", "Claude Big", "0.000003", "0.000015", 200000),
            modelObject("meta/llama-big", "Llama Big", "0.000001", "0.000001", 32000),
            modelObject("openai/dall-e", "Image Maker", "0", "0", 4096, "image->image"),
        });
    }

    // Blocks until the fetch has ended. The cache holds all five models; the image model is
    // dropped later, when the browser lists them. On failure the cache's own error is printed.
    void load()
    {
        QCoro::waitFor(cache.refresh());
        ASSERT_EQ(cache.models->size(), 5u) << cache.lastError->value_or("");
    }

    // Reads the identifiers from the browser's list model, so the order is the one shown on
    // screen.
    std::vector<std::string> listed(const tessivar::OpenRouterModelBrowserView& browser)
    {
        std::vector<std::string> ids;
        for (const auto& model : browser.rows().models())
            ids.push_back(model.id);
        return ids;
    }

    // The order of these members matters: the service and its environment variable come first, and
    // defaults comes before the state and the cache that are built on it.
    LoopbackOpenRouter openRouter;
    testing_support::LoopbackChatServer& service = openRouter.service;
    testing_support::FakeUserDefaults defaults;
    testing_support::FakeLoginItem loginItem;
    tessivar::AppState appState { defaults, loginItem };
    tessivar::OpenRouterModelCache cache { defaults };
};

// A failed ASSERT leaves only this helper, not the test that called it; the null check keeps the
// click itself from crashing.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

// The label has to end in a zero byte, as a literal does, because data() is read up to the
// terminator.
void pick(tessivar::MenuPicker* picker, std::string_view label)
{
    // Down and up on the closed menu, as a user picks with the keyboard.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    // Home starts from the first entry and the count bounds the steps, so a label that is not in
    // the menu ends in the failed check below and not in an endless loop.
    for (int step = 0; step < picker->count() && picker->currentText() != QString::fromUtf8(label.data()); ++step)
        QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(picker->currentText().toStdString(), label);
    settle();
}

TEST_F(ModelViewsTest, BrowserSearchesFiltersSortsAndStoresThePickedModel)
{
    load();
    // The stored choice is no longer in the catalogue; the browser must open all the same, with no
    // row for it.
    appState.selectedOpenRouterModelId = std::string("withdrawn/model");
    int dismissals = 0;
    tessivar::OpenRouterModelBrowserView browser(appState, cache, [&] { ++dismissals; });
    browser.show();
    settle();
    EXPECT_EQ(browser.providers(), (std::vector<std::string> { "All", "anthropic", "meta", "openai" }));
    // Sorted by display name: Claude Big, GPT Mini, Llama Big, Llama Free. The image model is
    // missing, hence four and not five.
    EXPECT_EQ(listed(browser),
        (std::vector<std::string> { "anthropic/claude-big", "openai/gpt-mini", "meta/llama-big", "meta/llama-free" }));
    EXPECT_EQ(browser.countLabel()->text().toStdString(), "4 models");

    QTest::keyClicks(browser.searchField()->lineEdit(), "LLAMA");
    settle();
    EXPECT_EQ(listed(browser), (std::vector<std::string> { "meta/llama-big", "meta/llama-free" }));
    // Clearing must reach the query as well as the field, which is why both the search text and
    // the row count are checked.
    click(browser.searchField()->clearButton());
    EXPECT_EQ(browser.query().searchText, "");
    EXPECT_EQ(browser.rows().rowCount(), 4);

    pick(browser.priceTierPicker(), "Free");
    EXPECT_EQ(listed(browser), (std::vector<std::string> { "meta/llama-free" }));
    // The filters narrow together, so each is set back to "All" before the next is tried; free and
    // openai at once would leave nothing.
    pick(browser.priceTierPicker(), "All");
    pick(browser.providerPicker(), "openai");
    EXPECT_EQ(listed(browser), (std::vector<std::string> { "openai/gpt-mini" }));
    pick(browser.providerPicker(), "All");
    pick(browser.sortPicker(), "Price: High to Low");
    // Mean prices per million are 9.0, 1.0, 0.25 and 0.
    EXPECT_EQ(listed(browser),
        (std::vector<std::string> { "anthropic/claude-big", "meta/llama-big", "openai/gpt-mini", "meta/llama-free" }));

    // A click on the second row chooses it and closes the sheet.
    QListView* list = browser.list();
    // visualRect is in the coordinates of the viewport, so the click goes to the viewport and not
    // to the list around it.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    settle();
    EXPECT_EQ(appState.selectedOpenRouterModelId.get(), std::optional<std::string>("meta/llama-big"));
    EXPECT_EQ(dismissals, 1);
    // The dismissal callback only counts here, so the browser is still there to show the chosen
    // row and to take the keys below.
    EXPECT_TRUE(browser.rows().isSelected(1));

    // The keyboard chooses too.
    list->setFocus();
    // Home moves to the first row, claude-big under the price order still in force, and Space
    // picks it.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    settle();
    EXPECT_EQ(appState.selectedOpenRouterModelId.get(), std::optional<std::string>("anthropic/claude-big"));
    EXPECT_EQ(dismissals, 2);
}

TEST_F(ModelViewsTest, BrowserOpensAfreshAndShowsAnEmptyCatalogueAsNoModels)
{
    {
        // Nothing has been fetched yet, so this browser is built over an empty cache.
        tessivar::OpenRouterModelBrowserView empty(appState, cache, [] {});
        EXPECT_EQ(empty.providers(), (std::vector<std::string> { "All" }));
        EXPECT_EQ(empty.countLabel()->text().toStdString(), "0 models");
    }
    load();
    tessivar::OpenRouterModelBrowserView first(appState, cache, [] {});
    QTest::keyClicks(first.searchField()->lineEdit(), "gpt");
    settle();
    // The search typed in the first browser belongs to that browser alone; the second shares its
    // cache and still starts with the default query and all four rows.
    tessivar::OpenRouterModelBrowserView second(appState, cache, [] {});
    EXPECT_EQ(second.query(), tessivar::ModelBrowserQuery {});
    EXPECT_EQ(second.rows().rowCount(), 4);
}

TEST_F(ModelViewsTest, PickerShowsLoadingTheErrorOrTheChosenModelWithItsBadgeAndCounts)
{
    using enum tessivar::ModelPickerState;
    // Set before the picker exists, so that any fetch it causes meets the failure.
    service.answer(modelsPath, { 503, R"({"error":{"message":"down for maintenance","code":503}})" });
    tessivar::OpenRouterModelPickerView picker(appState, cache);
    picker.show();
    settle();
    EXPECT_EQ(picker.shownState(), empty);
    // An empty catalogue is not an error by itself: the label stays hidden until a refresh has
    // failed.
    EXPECT_FALSE(picker.errorLabel()->isVisible());

    click(picker.refreshButton());
    ASSERT_TRUE(settleUntil([&] { return !cache.isLoading.get(); }));
    settle();
    EXPECT_EQ(picker.shownState(), empty);
    EXPECT_TRUE(picker.errorLabel()->isVisible());
    EXPECT_FALSE(picker.errorLabel()->text().isEmpty());

    // The service holds its answer (and then fails): loading, then empty again.
    service.clearMisbehaviour();
    // A silent service keeps the request open, which is the only way to observe the loading state
    // for sure; release() then ends the wait.
    service.staySilent(modelsPath);
    click(picker.refreshButton());
    settle();
    EXPECT_EQ(picker.shownState(), loading);
    service.release();
    ASSERT_TRUE(settleUntil([&] { return !cache.isLoading.get(); }));
    settle();
    EXPECT_EQ(picker.shownState(), empty);

    service.clearMisbehaviour();
    click(picker.refreshButton());
    ASSERT_TRUE(settleUntil([&] { return picker.shownState() == content; }));
    EXPECT_FALSE(picker.modelName()->isVisible()) << "nothing chosen yet";
    // Claude Big, GPT Mini and Llama Big are paid and Llama Free is free. The image model costs
    // nothing too, but counting it would give two free models.
    EXPECT_EQ(picker.countsCaption()->text().toStdString(), "1 free models \u2022 3 paid models available");

    // The choice is made in the shared state and not in the picker, which has to follow it and
    // look up the display name.
    appState.selectedOpenRouterModelId = std::string("anthropic/claude-big");
    settle();
    EXPECT_TRUE(picker.modelName()->isVisible());
    EXPECT_EQ(picker.modelName()->text().toStdString(), "Claude Big");
}

TEST_F(ModelViewsTest, ARefreshClosesTheOpenBrowserAndNothingResumesIntoAClosedView)
{
    using enum tessivar::ModelPickerState;
    load();
    QWidget window;
    // The window owns the picker as its parent. Deleting the picker by hand further down is
    // allowed, since a QObject takes itself off its parent's list of children when it is
    // destroyed.
    auto* picker = new tessivar::OpenRouterModelPickerView(appState, cache, &window);
    window.show();
    settle();
    click(picker->modelButton());
    ASSERT_NE(picker->browser(), nullptr);

    // A refresh started elsewhere replaces the picker by its loading row, and the browser closes.
    service.staySilent(modelsPath);
    // Called on the cache directly and not through the picker's button, so the picker learns of it
    // only from the shared loading state. The answer is held back, and the task is kept while the
    // request is open.
    auto refreshing = cache.refresh();
    settle();
    EXPECT_EQ(picker->shownState(), loading);
    EXPECT_EQ(picker->browser(), nullptr);
    service.release();
    ASSERT_TRUE(settleUntil([&] { return picker->shownState() == content; }));

    // The picker goes away while a refresh it started runs.
    click(picker->modelButton());
    ASSERT_NE(picker->browser(), nullptr);
    service.staySilent(modelsPath);
    cache.lastFetched = std::nullopt;
    auto second = cache.refresh();
    settle();
    // The picker is destroyed with its browser open and the request still waiting. Only then is
    // the answer released, so whatever goes on after the wait must not touch either view.
    delete picker;
    service.release();
    ASSERT_TRUE(settleUntil([&] { return !cache.isLoading.get(); }));
    // Objects given to deleteLater are not reliably removed by processing events outside a running
    // event loop, so their deletion is forced here, before the window is searched for a browser
    // left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cache.models->size(), 5u);
    EXPECT_EQ(window.findChild<tessivar::OpenRouterModelBrowserView*>(), nullptr);
}

} // namespace
