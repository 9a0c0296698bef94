#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterProvider.h"

#include <QCoroTask>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Support/AwaitTask.h"
#include "Support/FakeKeychain.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ManualPlatformClock.h"
#include "Support/ScopedEnvironment.h"
#include "TessivarCore/Rewriting/AIProviderError.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"

namespace {

using tessivar::OpenRouterModel;
using tessivar::OpenRouterModelCache;
using tessivar::OpenRouterProvider;

OpenRouterModel model(std::string id, bool free = true, std::optional<std::string> modality = std::nullopt)
{
    OpenRouterModel result;
    result.id = id;
    result.name = id;
    result.contextLength = 8192;
    result.pricing.prompt = free ? "0" : "1e-6";
    result.pricing.completion = free ? "0" : "2e-6";
    if (modality)
        result.architecture = tessivar::OpenRouterArchitecture { std::nullopt, std::nullopt, modality };
    return result;
}

std::vector<std::string> idsOf(const std::vector<OpenRouterModel>& models)
{
    std::vector<std::string> ids;
    for (const auto& entry : models)
        ids.push_back(entry.id);
    return ids;
}

// The provider's error when a rewrite fails, nothing when it succeeds.
std::optional<tessivar::AIProviderError> rewriteFailure(OpenRouterProvider& provider)
{
    const auto outcome = testing_support::awaitTask(provider.rewriteText("words", "Tidy it.", std::nullopt));
    try {
        outcome.valueOrThrow();
    } catch (const tessivar::AIProviderError& error) {
        return error;
    }
    return std::nullopt;
}

// A catalogue whose fetches the test answers and counts.
class CatalogueTest : public testing::Test {
protected:
    std::unique_ptr<OpenRouterModelCache> makeCache()
    {
        return std::make_unique<OpenRouterModelCache>(
            defaults,
            [this]() -> QCoro::Task<std::vector<OpenRouterModel>> {
                ++fetches;
                if (failure)
                    throw tessivar::AIProviderError(tessivar::AIProviderError::Kind::networkError, *failure);
                auto answer = catalogue; // a member named in co_return would be moved from
                co_return answer;
            },
            clock);
    }

    void refresh(OpenRouterModelCache& cache) { QCoro::waitFor(cache.refresh()); }

    testing_support::FakeUserDefaults defaults;
    std::shared_ptr<testing_support::ManualPlatformClock> clock
        = std::make_shared<testing_support::ManualPlatformClock>();
    std::vector<OpenRouterModel> catalogue { model("qwen/qwen-2.5-7b-instruct:free"), model("openai/gpt-4o", false),
        model("meta-llama/llama-3.3-8b-instruct:free"), model("black-forest-labs/flux", true, "text->image"),
        model("vision/only", true, "image->image"), model("anthropic/claude-3.5-haiku", false, "text->text") };
    std::optional<std::string> failure;
    int fetches = 0;
    testing_support::LogRecorder log;
};

TEST_F(CatalogueTest, SplitsAndRecommendsInTheirOwnOrders)
{
    auto cache = makeCache();
    refresh(*cache);
    EXPECT_EQ(idsOf(cache->freeModels()),
        (std::vector<std::string> {
            "qwen/qwen-2.5-7b-instruct:free", "meta-llama/llama-3.3-8b-instruct:free", "black-forest-labs/flux" }));
    EXPECT_EQ(idsOf(cache->paidModels()), (std::vector<std::string> { "openai/gpt-4o", "anthropic/claude-3.5-haiku" }));
    EXPECT_EQ(idsOf(cache->recommendedFreeModels()),
        (std::vector<std::string> { "meta-llama/llama-3.3-8b-instruct:free", "qwen/qwen-2.5-7b-instruct:free" }));
    EXPECT_EQ(idsOf(cache->recommendedPaidModels()),
        (std::vector<std::string> { "openai/gpt-4o", "anthropic/claude-3.5-haiku" }));
    EXPECT_TRUE(cache->model("openai/gpt-4o"));
    EXPECT_FALSE(cache->model("OpenAI/GPT-4o"));
    EXPECT_TRUE(log.contains("[ModelCache] Refreshed 6 models (3 free)"));
}

TEST_F(CatalogueTest, CountsAsFreshForExactlyAnHour)
{
    auto cache = makeCache();
    EXPECT_TRUE(cache->needsRefresh());
    refresh(*cache);
    EXPECT_FALSE(cache->needsRefresh());
    clock->advance(std::chrono::seconds(3600));
    EXPECT_FALSE(cache->needsRefresh());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(cache->needsRefresh());
    QCoro::waitFor(cache->refreshIfNeeded());
    QCoro::waitFor(cache->refreshIfNeeded());
    EXPECT_EQ(fetches, 2);
}

TEST_F(CatalogueTest, KeepsTheCatalogueThroughAFailureAndARestart)
{
    auto cache = makeCache();
    refresh(*cache);
    const auto fetchedAt = cache->lastFetched.get();
    failure = "HTTP 500";
    refresh(*cache);
    EXPECT_EQ(cache->models->size(), catalogue.size());
    EXPECT_EQ(cache->lastFetched.get(), fetchedAt);
    EXPECT_EQ(cache->lastError.get(), "Network error: HTTP 500");
    EXPECT_FALSE(cache->isLoading.get());

    auto restarted = makeCache();
    EXPECT_EQ(restarted->models.get(), cache->models.get()) << "the same models in the same order";
    ASSERT_TRUE(restarted->lastFetched.get());
    EXPECT_LT(std::chrono::abs(*restarted->lastFetched.get() - *fetchedAt), std::chrono::microseconds(1));
    EXPECT_EQ(fetches, 2);

    failure.reset();
    std::vector<std::optional<std::string>> errors;
    auto watching = cache->lastError.observe([&](const auto& error) { errors.push_back(error); });
    refresh(*cache);
    EXPECT_EQ(errors.front(), std::nullopt) << "cleared when the refresh starts";
}

TEST_F(CatalogueTest, ReadsAStoredCopyThatIsNotItsFormAsNone)
{
    for (const std::string stored : { "not json", R"({"models":[]})", R"({"lastFetched":1.0})",
             R"({"models":[{"id":"x"}],"lastFetched":1.0})", R"({"models":[],"lastFetched":"yesterday"})" }) {
        SCOPED_TRACE(stored);
        defaults.set(OpenRouterModelCache::cacheKey, platform::DefaultsData { stored });
        auto cache = makeCache();
        EXPECT_TRUE(cache->models->empty());
        EXPECT_TRUE(cache->needsRefresh());
    }
    defaults.set(OpenRouterModelCache::cacheKey, std::string("text, not data"));
    EXPECT_TRUE(makeCache()->needsRefresh());
}

// A stored time that the clock cannot hold, or one ahead of now, would keep
// the stored catalogue for good: its models are kept, but it is fetched anew.
TEST_F(CatalogueTest, RefreshesAStoredCopyWhoseTimeIsUnreadableOrAhead)
{
    // The test clock's now, in the stored form: seconds since 2001-01-01 UTC.
    constexpr double now = 1'767'000'000.0 - 978'307'200.0;
    const std::pair<const char*, double> cases[] = {
        { "far beyond the clock", 1e300 },
        { "far before the clock", -1e300 },
        { "just beyond the clock", 9.2e9 },
        { "a day ahead", now + 86400 },
        { "a second ahead", now + 1 },
    };
    for (const auto& [name, lastFetched] : cases) {
        SCOPED_TRACE(name);
        const nlohmann::json stored { { "models", { tessivar::toJson(model("openai/gpt-4o", false)) } },
            { "lastFetched", lastFetched } };
        defaults.set(OpenRouterModelCache::cacheKey, platform::DefaultsData { stored.dump() });
        auto cache = makeCache();
        EXPECT_EQ(idsOf(cache->models.get()), std::vector<std::string> { "openai/gpt-4o" });
        EXPECT_TRUE(cache->needsRefresh());
        fetches = 0;
        QCoro::waitFor(cache->refreshIfNeeded());
        EXPECT_EQ(fetches, 1);
        EXPECT_FALSE(cache->needsRefresh());
    }
}

TEST_F(CatalogueTest, ARefreshDuringAnotherReturnsAtOnce)
{
    auto cache = makeCache();
    cache->isLoading = true;
    cache->lastError = "earlier";
    refresh(*cache);
    QCoro::waitFor(cache->refreshIfNeeded());
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(cache->lastError.get(), "earlier");
}

class ProviderTest : public CatalogueTest {
protected:
    ProviderTest()
    {
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
        platformKeychain->store("com.tessivar.Tessivar", "api-key-openrouter", "sk-issued");
    }

    std::string resolve(OpenRouterModelCache& cache, std::optional<std::string> requested)
    {
        OpenRouterProvider provider(keychain, cache, std::make_shared<tessivar::OpenRouterNetworkService>(),
            [this](std::string notice) { notices.push_back(std::move(notice)); });
        return QCoro::waitFor(provider.resolveModelId(std::move(requested)));
    }

    testing_support::LoopbackChatServer service;
    testing_support::ScopedEnvironment environment;
    std::shared_ptr<testing_support::FakeKeychain> platformKeychain = std::make_shared<testing_support::FakeKeychain>();
    tessivar::KeychainService keychain { platformKeychain };
    std::vector<std::string> notices; // what the user was told
};

// A requested model that the catalogue does not list, even after a refresh,
// is replaced by a fallback, and the user is told which.
TEST_F(ProviderTest, ResolvesTheModelAndRefreshesOnlyForAMissingRequest)
{
    struct Case {
        std::string name;
        std::vector<OpenRouterModel> cached, fetched;
        bool stale;
        std::optional<std::string> requested;
        std::string resolved;
        int fetches;
        bool told;
    };
    const Case cases[] = {
        { "nothing asked, nothing known", {}, { model("openai/gpt-4o", false) }, true, std::nullopt,
            "meta-llama/llama-3.2-3b-instruct:free", 0, false },
        { "asked and listed, though stale", { model("openai/gpt-4o", false) }, {}, true, "openai/gpt-4o",
            "openai/gpt-4o", 0, false },
        { "asked, listed after a refresh", {}, { model("openai/gpt-4o", false) }, true, "openai/gpt-4o",
            "openai/gpt-4o", 1, false },
        { "asked, still missing", {}, { model("mistralai/mistral-7b-instruct:free") }, true, "gone/model",
            "mistralai/mistral-7b-instruct:free", 1, true },
        { "asked, missing from a fresh catalogue",
            { model("mistralai/mistral-7b-instruct:free"), model("qwen/qwen-2.5-7b-instruct:free") }, {}, false,
            "gone/model", "qwen/qwen-2.5-7b-instruct:free", 0, true },
        { "no fallback listed", { model("openai/gpt-4o", false), model("z/first-free"), model("a/second-free") }, {},
            false, "gone/model", "z/first-free", 0, true },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        catalogue = example.cached;
        defaults.values.clear();
        auto cache = makeCache();
        if (!example.cached.empty())
            refresh(*cache);
        if (example.stale)
            clock->advance(std::chrono::hours(2));
        catalogue = example.fetched;
        fetches = 0;
        notices.clear();
        EXPECT_EQ(resolve(*cache, example.requested), example.resolved);
        EXPECT_EQ(fetches, example.fetches);
        ASSERT_EQ(notices.size(), example.told ? 1u : 0u);
        if (example.told) {
            EXPECT_EQ(notices[0],
                "The model gone/model is not in OpenRouter's list of models, so " + example.resolved
                    + " rewrote this dictation. Choose another model in Settings.");
        }
    }
    EXPECT_TRUE(log.contains(
        platform::LogLevel::error, "[OpenRouterProvider] Requested model 'gone/model' not found, falling back"));
}

TEST_F(ProviderTest, SendsTheStoredKeyAndRefusesWithoutOne)
{
    catalogue = { model("openai/gpt-4o", false) };
    auto cache = makeCache();
    refresh(*cache);
    service.answer(
        "/api/v1/chat/completions", { 200, R"({"choices":[{"message":{"role":"assistant","content":"Done."}}]})" });
    OpenRouterProvider provider(keychain, *cache, std::make_shared<tessivar::OpenRouterNetworkService>());
    EXPECT_EQ(QCoro::waitFor(provider.rewriteText("words", "Tidy it.", "openai/gpt-4o")), "Done.");
    EXPECT_EQ(service.requestsTo("/api/v1/chat/completions").at(0).header("Authorization"), "Bearer sk-issued");
    EXPECT_EQ(QCoro::waitFor(provider.getStatus()), tessivar::AIProviderStatus::available());

    ASSERT_TRUE(platformKeychain->remove("com.tessivar.Tessivar", "api-key-openrouter"));
    EXPECT_FALSE(QCoro::waitFor(provider.isAvailable()));
    EXPECT_EQ(QCoro::waitFor(provider.getStatus()),
        tessivar::AIProviderStatus::notConfigured("Connect your OpenRouter account"));
    const auto refusal = rewriteFailure(provider);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind(), tessivar::AIProviderError::Kind::notConfigured);
    EXPECT_EQ(service.requestsTo("/api/v1/chat/completions").size(), 1u) << "nothing sent without a key";
}

// A key behind a locked or stopped keyring is not taken for no key.
TEST_F(ProviderTest, SaysSoWhenTheKeyringCannotBeAsked)
{
    auto cache = makeCache();
    OpenRouterProvider provider(keychain, *cache, std::make_shared<tessivar::OpenRouterNetworkService>());
    platformKeychain->setState(testing_support::FakeKeychain::State::unavailable);
    const auto unavailable
        = tessivar::AIProviderStatus::unavailable(std::string(OpenRouterProvider::keyringUnavailableReason));
    EXPECT_EQ(QCoro::waitFor(provider.getStatus()), unavailable);
    EXPECT_FALSE(QCoro::waitFor(provider.isAvailable()));
    const auto refusal = rewriteFailure(provider);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind(), tessivar::AIProviderError::Kind::providerUnavailable);
    EXPECT_EQ(refusal->message(), OpenRouterProvider::keyringUnavailableReason);
    EXPECT_TRUE(service.requestsTo("/api/v1/chat/completions").empty());
}

} // namespace
