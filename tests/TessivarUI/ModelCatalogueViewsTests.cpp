// What the model browser and the model picker list and say, decided without
// widgets: price tiers, sort orders, the browser's filters and the picker's
// states and texts.
#include "TessivarUI/Personas/ModelBrowserQuery.h"
#include "TessivarUI/Personas/ModelPickerState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tessivar::ModelBrowserQuery;
using tessivar::ModelPriceTier;
using tessivar::ModelSortOption;
using tessivar::OpenRouterModel;

// Builds a catalogue entry from the fields these tests vary. Prices are text in dollars per token,
// as the service sends them, so unreadable ones can be tried too. Without a name the identifier
// serves as one, and without a modality the entry has no architecture at all.
OpenRouterModel model(std::string id, std::string prompt = "0", std::string completion = "0",
    std::int64_t context = 8192, std::optional<std::string> modality = std::nullopt, std::string name = {})
{
    OpenRouterModel result;
    result.id = id;
    result.name = name.empty() ? id : name;
    result.contextLength = context;
    result.pricing.prompt = std::move(prompt);
    result.pricing.completion = std::move(completion);
    if (modality)
        result.architecture = tessivar::OpenRouterArchitecture { std::nullopt, std::nullopt, modality };
    return result;
}

// Reduces the models to their identifiers, in order, so a failed comparison prints something
// short.
std::vector<std::string> idsOf(const std::vector<OpenRouterModel>& models)
{
    std::vector<std::string> ids;
    for (const auto& each : models)
        ids.push_back(each.id);
    return ids;
}

TEST(ModelPriceTier, EachModelFallsIntoOneTierByItsMeanPrice)
{
    using enum ModelPriceTier;
    struct Case {
        const char* name;
        std::string prompt, completion;
        std::optional<ModelPriceTier> tier; // besides all; none for no tier
        double average;
    };
    // The average is the mean of both prices times a million: 0.000003 and 0.000015 give 9.0.
    // Budget ends below 0.5 and standard still includes 5.0. Text that does not read fully as a
    // number brings the average to 0 but lands in budget, since a zero average alone does not make
    // a model free; "0.0" shows the same.
    const std::vector<Case> cases {
        { "both zero", "0", "0", free, 0 },
        { "zero written 0.0 is not free", "0.0", "0", budget, 0 },
        { "just under budget's ceiling", "0.0000004", "0.0000005", budget, 0.45 },
        { "half a dollar is standard", "0.0000005", "0.0000005", standard, 0.5 },
        { "five dollars is still standard", "0.000005", "0.000005", standard, 5.0 },
        { "nine dollars is premium", "0.000003", "0.000015", premium, 9.0 },
        { "empty price", "", "0.000015", budget, 0 },
        { "leading space", " 0.000003", "0.000015", budget, 0 },
        { "trailing space", "0.000003 ", "0.000015", budget, 0 },
        { "decimal comma", "0,000003", "0.000015", budget, 0 },
        { "negative price", "-1", "0", budget, -500000 },
        { "infinite price", "inf", "0", premium, INFINITY },
        { "price that is no number", "nan", "0", std::nullopt, NAN },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto entry = model("p/m", testCase.prompt, testCase.completion);
        const double average = tessivar::averagePricePerMillionTokens(entry);
        // NaN equals nothing, itself included, and the difference of two infinities is NaN, so
        // neither can go through EXPECT_NEAR. Each gets its own check.
        if (std::isnan(testCase.average))
            EXPECT_TRUE(std::isnan(average));
        else if (std::isinf(testCase.average))
            EXPECT_EQ(average, testCase.average);
        else
            EXPECT_NEAR(average, testCase.average, 1e-9);
        // The tier named all takes in even a model whose price is no number.
        EXPECT_TRUE(tessivar::isInPriceTier(entry, all));
        // An empty optional equals no tier, so the NaN case expects false four times. For the
        // others exactly one of the four must be true, which also shows that the tiers do not
        // overlap.
        for (ModelPriceTier tier : { free, budget, standard, premium })
            EXPECT_EQ(tessivar::isInPriceTier(entry, tier), testCase.tier == tier) << tessivar::rawValue(tier);
    }
}

TEST(ModelPriceTier, MenusListTheirLabelsInOrderAndReadOnlyExactOnes)
{
    std::vector<std::string> tiers;
    for (auto tier : tessivar::allModelPriceTiers)
        tiers.emplace_back(tessivar::rawValue(tier));
    EXPECT_EQ(tiers, (std::vector<std::string> { "All", "Free", "Budget", "Standard", "Premium" }));
    std::vector<std::string> orders;
    for (auto option : tessivar::allModelSortOptions)
        orders.emplace_back(tessivar::rawValue(option));
    EXPECT_EQ(
        orders, (std::vector<std::string> { "Name", "Price: Low to High", "Price: High to Low", "Context Length" }));
    // Reading a label back is exact, case included; any other spelling gives nullopt and not a
    // default tier or order.
    EXPECT_EQ(tessivar::modelPriceTier("Budget"), ModelPriceTier::budget);
    EXPECT_EQ(tessivar::modelPriceTier("budget"), std::nullopt);
    EXPECT_EQ(tessivar::modelSortOption("Context Length"), ModelSortOption::contextLength);
    EXPECT_EQ(tessivar::modelSortOption("Context length"), std::nullopt);
}

TEST(ModelSortOption, OrdersAreStableAndPutAPriceThatIsNoNumberLast)
{
    // Mean prices per million, in order: 2, 1 halved from nothing else, so ties are made on
    // purpose by a/free-one, f/unreadable and g/free-two, which all come to 0. e/Beta comes to
    // -0.5, and d/odd has no comparable price. Context lengths repeat as well, at 4000 and 128000.
    const std::vector<OpenRouterModel> catalogue {
        model("b/zeta", "0.000002", "0.000002", 4000),
        model("a/free-one", "0", "0", 128000),
        model("c/alpha", "0.000001", "0.000001", 4000),
        model("d/odd", "nan", "0", 1000),
        model("e/Beta", "-0.000001", "0", 128000),
        model("f/unreadable", "$1", "0", 2000),
        model("g/free-two", "0", "0", 4000),
    };
    // High to low is not low to high reversed: the three models at 0 keep their catalogue order
    // both ways, and d/odd stays last in both. By context, the pairs and triples of equal length
    // also keep catalogue order.
    const std::vector<std::pair<ModelSortOption, std::vector<std::string>>> cases {
        { ModelSortOption::name,
            { "a/free-one", "b/zeta", "c/alpha", "d/odd", "e/Beta", "f/unreadable", "g/free-two" } },
        { ModelSortOption::priceLow,
            { "e/Beta", "a/free-one", "f/unreadable", "g/free-two", "c/alpha", "b/zeta", "d/odd" } },
        { ModelSortOption::priceHigh,
            { "b/zeta", "c/alpha", "a/free-one", "f/unreadable", "g/free-two", "e/Beta", "d/odd" } },
        { ModelSortOption::contextLength,
            { "a/free-one", "e/Beta", "b/zeta", "c/alpha", "g/free-two", "f/unreadable", "d/odd" } },
    };
    for (const auto& [option, expected] : cases) {
        SCOPED_TRACE(std::string(tessivar::rawValue(option)));
        // sortModels works in place, so each case starts from a fresh copy; otherwise the order
        // left by one case would decide the ties of the next.
        auto sorted = catalogue;
        tessivar::sortModels(sorted, option);
        EXPECT_EQ(idsOf(sorted), expected);
    }
    // Names compare by code point: capitals first.
    auto named = std::vector { model("x/1", "0", "0", 1, std::nullopt, "alpha"),
        model("x/2", "0", "0", 1, std::nullopt, "Zeta"), model("x/3", "0", "0", 1, std::nullopt, "alpha") };
    // "Zeta" comes before "alpha" because Z is 0x5A and a is 0x61. The two entries named "alpha"
    // stay in the order they had.
    tessivar::sortModels(named, ModelSortOption::name);
    EXPECT_EQ(idsOf(named), (std::vector<std::string> { "x/2", "x/1", "x/3" }));
}

class ModelBrowserQueryTest : public testing::Test {
protected:
    // The entries cover the ways of being a text model: text output, mixed input with text output,
    // and no modality given. Only image->image is left out. "solo" has no slash, so its whole
    // identifier is its provider.
    std::vector<OpenRouterModel> catalogue {
        model("openai/gpt-mini", "0.0000001", "0.0000004", 128000, "text->text", "GPT Mini"),
        model("meta/llama-free", "0", "0", 8192, "text+image->text", "Llama Free"),
        model("openai/image-maker", "0", "0", 4096, "image->image", "Image Maker"),
        model("Zed/standalone", "0.000003", "0.000015", 200000, std::nullopt, "Big Model"),
        model("solo", "0", "0", 1000, std::nullopt, "Solo"),
        model("meta/llama-big", "0.000001", "0.000001", 32000, std::nullopt, "Llama Big: the 405B \u00e9dition"),
    };

    std::vector<std::string> listed(ModelBrowserQuery query) { return idsOf(modelsMatching(catalogue, query)); }
};

TEST_F(ModelBrowserQueryTest, ProvidersAreThoseOfTextModelsOnceEachInCodePointOrder)
{
    // openai appears once though two entries carry it, and Zed precedes meta because capitals sort
    // first. "All" leads the list and is there even for an empty catalogue.
    EXPECT_EQ(
        tessivar::providerChoices(catalogue), (std::vector<std::string> { "All", "Zed", "meta", "openai", "solo" }));
    EXPECT_EQ(tessivar::providerChoices({}), (std::vector<std::string> { "All" }));
    // A catalogue of image models alone behaves like an empty one, both for the providers and for
    // the matches.
    const std::vector images { model("x/pic", "0", "0", 1, "image->image") };
    EXPECT_EQ(tessivar::providerChoices(images), (std::vector<std::string> { "All" }));
    EXPECT_EQ(tessivar::modelsMatching(images, {}).size(), 0U);
}

TEST_F(ModelBrowserQueryTest, SearchProviderAndTierNarrowTheTextModelsInTurn)
{
    struct Case {
        const char* name;
        // Filled by position in the cases below: search text, provider, price tier, sort order.
        // What is left out keeps its default, which means no search, "All", all tiers and sorting
        // by name.
        ModelBrowserQuery query;
        std::vector<std::string> expected;
    };
    // The lists show identifiers but are sorted by display name, so Zed/standalone leads as "Big
    // Model". A single space is not trimmed and finds the four names that contain one, which drops
    // only "Solo". In the combined case both meta models contain an l, and the standard tier keeps
    // llama-big at 1.0 and drops the free one.
    const std::vector<Case> cases {
        { "everything but the image model, by name", {},
            { "Zed/standalone", "openai/gpt-mini", "meta/llama-big", "meta/llama-free", "solo" } },
        { "a capital search finds lower case names", { "LLAMA" }, { "meta/llama-big", "meta/llama-free" } },
        { "the identifier is searched too", { "meta/" }, { "meta/llama-big", "meta/llama-free" } },
        { "accents count", { "edition" }, {} },
        { "a space is a search", { " " },
            { "Zed/standalone", "openai/gpt-mini", "meta/llama-big", "meta/llama-free" } },
        { "the image model is never found", { "image" }, {} },
        { "provider exactly", { "", "meta" }, { "meta/llama-big", "meta/llama-free" } },
        { "provider in another case", { "", "Meta" }, {} },
        { "whole identifier as provider", { "", "solo" }, { "solo" } },
        { "free tier", { "", "All", ModelPriceTier::free }, { "meta/llama-free", "solo" } },
        { "premium tier", { "", "All", ModelPriceTier::premium }, { "Zed/standalone" } },
        { "search, provider and tier", { "l", "meta", ModelPriceTier::standard }, { "meta/llama-big" } },
        { "sorted by context", { "", "All", ModelPriceTier::all, ModelSortOption::contextLength },
            { "Zed/standalone", "openai/gpt-mini", "meta/llama-big", "meta/llama-free", "solo" } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(listed(testCase.query), testCase.expected);
    }
    // The count is always followed by the plural, even for one.
    EXPECT_EQ(tessivar::modelCountText(1), "1 models");
    EXPECT_EQ(tessivar::modelCountText(0), "0 models");
}

// The first argument says whether a load is running and the second whether there are models. A
// running load hides a catalogue that is already there.
TEST(ModelPickerState, LoadingWinsThenTheCatalogueDecides)
{
    using enum tessivar::ModelPickerState;
    EXPECT_EQ(tessivar::modelPickerState(true, true), loading);
    EXPECT_EQ(tessivar::modelPickerState(true, false), loading);
    EXPECT_EQ(tessivar::modelPickerState(false, true), content);
    EXPECT_EQ(tessivar::modelPickerState(false, false), empty);
}

TEST(ModelPickerState, BadgeIsFreeThePriceOrNothing)
{
    using Kind = tessivar::PriceBadge::Kind;
    const auto free = tessivar::priceBadge(model("a/b"));
    // The badge is an optional that is read next, so the test has to stop here when there is none.
    ASSERT_TRUE(free);
    EXPECT_EQ(free->kind, Kind::free);
    EXPECT_EQ(free->text, "Free");
    const auto paid = tessivar::priceBadge(model("a/b", "0.000003", "0.000015"));
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->kind, Kind::price);
    // The mean per million with one decimal: 3 and 15 dollars give 9.0.
    EXPECT_EQ(paid->text, "$9.0/M");
    // An unreadable price gives no badge, although averagePricePerMillionTokens counts such a
    // price as 0; showing "$0.0/M" would mislead.
    EXPECT_FALSE(tessivar::priceBadge(model("a/b", "three", "0")));
    EXPECT_EQ(tessivar::modelCountsCaption(3, 12), "3 free models \u2022 12 paid models available");
}

} // namespace
