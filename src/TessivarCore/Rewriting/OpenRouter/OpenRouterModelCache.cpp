/*
 * Keeps the catalogue in memory, publishes its changes and mirrors it as JSON in the user
 * defaults. The constructor reads the stored copy; refreshIfNeeded goes by its age, and refresh
 * swaps in a fetched list, stamps it and saves it. The selections are worked out from the current
 * models at each call, so they need no update after a refresh. A refresh still waiting when the
 * cache is destroyed notices through the shared m_alive flag and leaves the members alone.
 */
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"

#include <array>
#include <cmath>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Desktop/JsonUserDefaults.h"
#include "TessivarCore/CoreLog.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/WireFields.h"
#include "TessivarCore/Services/Diagnostics.h"

namespace tessivar {
namespace {

constexpr std::string_view category = "OpenRouterModelCache";

constexpr std::array<std::string_view, 5> recommendedFree {
    "meta-llama/llama-3.3-8b-instruct:free",
    "meta-llama/llama-3.2-3b-instruct:free",
    "google/gemma-2-9b-it:free",
    "mistralai/mistral-7b-instruct:free",
    "qwen/qwen-2.5-7b-instruct:free",
};
constexpr std::array<std::string_view, 5> recommendedPaid {
    "anthropic/claude-sonnet-4",
    "openai/gpt-4o",
    "openai/gpt-4o-mini",
    "google/gemini-2.0-flash-001",
    "anthropic/claude-3.5-haiku",
};

// The stored time stamp counts seconds from 2001-01-01 00:00:00 UTC.
constexpr std::chrono::seconds referenceDateFromUnixEpoch { 978'307'200 };

const platform::Logger logger = coreLogger(category, "[ModelCache] ");

// One minute past the reference date gives 60.0; times before 2001 come out negative.
double referenceSeconds(platform::Clock::WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch() - referenceDateFromUnixEpoch).count();
}

// The stored time, unless it lies beyond what the wall clock holds (a few
// centuries either side of 1970) or nearly so: no fetch wrote such a time.
std::optional<platform::Clock::WallTime> fromReferenceSeconds(double seconds)
{
    constexpr double furthestSeconds = 5e9; // some 158 years either side of 2001
    // The negated test also turns away NaN. It has to precede the cast, since converting a double
    // that the integer type cannot hold is undefined. With nanosecond ticks the limit is 5e18, and
    // the reference date adds about 1e18, which stays below the 64-bit maximum of about 9.2e18.
    if (!(std::fabs(seconds) <= furthestSeconds))
        return std::nullopt;
    const auto sinceReference
        = std::chrono::duration_cast<platform::Clock::WallTime::duration>(std::chrono::duration<double>(seconds));
    return platform::Clock::WallTime(referenceDateFromUnixEpoch + sinceReference);
}

std::string fetchTimeText(std::optional<platform::Clock::WallTime> time)
{
    if (!time)
        return "unreadable";
    // Rounded down to whole seconds, as %S would otherwise print the fraction as well.
    return fmt::format("{:%Y-%m-%d %H:%M:%S} +0000", std::chrono::floor<std::chrono::seconds>(*time));
}

// One service is made here and reused for each fetch. It belongs to the closure, not to the
// coroutine's frame, so the code after the co_await must not use it: the closure may have gone
// with its cache by then.
OpenRouterModelCache::Fetch fetchFromService()
{
    auto service = std::make_shared<OpenRouterNetworkService>();
    return [service]() -> QCoro::Task<std::vector<OpenRouterModel>> {
        auto fetching = service->fetchModels();
        auto result = co_await fetching;
        co_return result;
    };
}

} // namespace

OpenRouterModelCache::OpenRouterModelCache(
    platform::UserDefaults& defaults, Fetch fetch, std::shared_ptr<const platform::Clock> clock)
    : m_defaults(defaults)
    , m_fetch(fetch ? std::move(fetch) : fetchFromService())
    , m_clock(std::move(clock))
{
    loadFromDisk();
}

// A waiting refresh owns a share of this flag, so it can still read it after the cache is gone.
OpenRouterModelCache::~OpenRouterModelCache()
{
    *m_alive = false;
}

OpenRouterModelCache& OpenRouterModelCache::shared()
{
    static OpenRouterModelCache cache(platform::JsonUserDefaults::standard());
    return cache;
}

// A model whose modality lacks "text" appears neither here nor in paidModels.
std::vector<OpenRouterModel> OpenRouterModelCache::freeModels() const
{
    std::vector<OpenRouterModel> result;
    for (const auto& model : models.get()) {
        if (model.isFree() && model.isTextModel())
            result.push_back(model);
    }
    return result;
}

std::vector<OpenRouterModel> OpenRouterModelCache::paidModels() const
{
    std::vector<OpenRouterModel> result;
    for (const auto& model : models.get()) {
        if (!model.isFree() && model.isTextModel())
            result.push_back(model);
    }
    return result;
}

std::vector<OpenRouterModel> OpenRouterModelCache::recommended(std::span<const std::string_view> ids) const
{
    std::vector<OpenRouterModel> result;
    for (const auto id : ids) {
        // The ids must match exactly, suffix included; one that the catalogue lacks is skipped
        // without leaving a gap.
        if (auto found = model(id))
            result.push_back(std::move(*found));
    }
    return result;
}

std::vector<OpenRouterModel> OpenRouterModelCache::recommendedFreeModels() const
{
    return recommended(recommendedFree);
}

std::vector<OpenRouterModel> OpenRouterModelCache::recommendedPaidModels() const
{
    return recommended(recommendedPaid);
}

bool OpenRouterModelCache::needsRefresh() const
{
    if (!lastFetched.get())
        return true;
    // A fetch in the future is a clock that was set back, or a copy from
    // elsewhere: counted fresh, it would stay so until that time comes.
    const auto age = m_clock->wallNow() - **lastFetched;
    // An age of exactly 3600 seconds is still fresh; anything above it is not.
    return age > cacheDuration || age < decltype(age)::zero();
}

// Returns a copy, which stays valid when a refresh replaces the list. If an id occurs twice, the
// first one wins.
std::optional<OpenRouterModel> OpenRouterModelCache::model(std::string_view id) const
{
    for (const auto& model : models.get()) {
        if (model.id == id)
            return model;
    }
    return std::nullopt;
}

QCoro::Task<void> OpenRouterModelCache::refreshIfNeeded()
{
    if (needsRefresh() && !isLoading.get()) {
        auto refreshing = refresh();
        co_await refreshing;
    }
}

QCoro::Task<void> OpenRouterModelCache::refresh()
{
    if (isLoading.get())
        co_return;
    // Nothing suspends between the check and this line, so on the main thread a second call cannot
    // slip in and start another fetch.
    isLoading = true;
    lastError = std::nullopt;
    logger.info("Refreshing models...");
    // Copied into the coroutine's frame, because m_alive itself cannot be read once the cache is
    // destroyed.
    const auto alive = m_alive;
    std::optional<std::vector<OpenRouterModel>> fetched;
    std::string failure;
    // Covers both a fetch that throws at the call and one that fails while awaited; either way
    // fetched stays empty and failure holds the text.
    try {
        auto fetching = m_fetch();
        fetched = co_await fetching;
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // Must come before any use of a member, the first of which follows below.
    if (!*alive)
        co_return;
    if (fetched) {
        // Taken now because the next line moves the list away.
        const auto count = fetched->size();
        models = std::move(*fetched);
        // Set before saveToDisk, which writes this time. A failed fetch leaves it as it was, so a
        // stale catalogue stays stale and the next refreshIfNeeded tries again.
        lastFetched = m_clock->wallNow();
        saveToDisk();
        logger.info(fmt::format("Refreshed {} models ({} free)", count, freeModels().size()));
    } else {
        logger.error("Failed to refresh: " + failure);
        lastError = failure;
    }
    // Cleared last, so that whoever watches it finds the new models or the error already in place.
    isLoading = false;
}

// Needs lastFetched to hold a time, as it is dereferenced without a check.
void OpenRouterModelCache::saveToDisk()
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& model : models.get())
        list.push_back(toJson(model));
    const nlohmann::json cached { { "models", std::move(list) }, { "lastFetched", referenceSeconds(**lastFetched) } };
    // Writes compact JSON. The replace handler puts U+FFFD in place of invalid UTF-8, where the
    // default would throw and the copy would not be saved.
    m_defaults.set(
        cacheKey, platform::DefaultsData { cached.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) });
    logger.debug(fmt::format("Saved {} models to disk", models->size()));
}

// Reads everything into locals and assigns the members only at the end, so a copy that fails
// halfway leaves the catalogue empty instead of partly filled. The exceptions thrown here serve as
// jumps to the handler below: a missing copy and a malformed one are treated alike.
void OpenRouterModelCache::loadFromDisk()
{
    const auto stored = m_defaults.data(cacheKey);
    try {
        if (!stored)
            throw std::runtime_error("none stored");
        const auto document = wire::parse(stored->bytes);
        const auto& object = wire::object(document, "cache");
        const auto& lastFetchedValue = wire::requiredMember(object, "lastFetched");
        if (!lastFetchedValue.is_number())
            throw std::runtime_error("no time stamp");
        std::vector<OpenRouterModel> loaded;
        for (const auto& element : wire::requiredArray(object, "models"))
            loaded.push_back(openRouterModelFromJson(element));
        const auto fetchedAt = fromReferenceSeconds(lastFetchedValue.get<double>());
        models = std::move(loaded);
        // Without a time it can hold, the copy serves until the first refresh.
        lastFetched = fetchedAt;
        logger.info(fmt::format("Loaded {} models from cache (fetched: {})", models->size(), fetchTimeText(fetchedAt)));
    } catch (const std::exception&) {
        logger.debug("No cached models found");
    }
}

} // namespace tessivar
