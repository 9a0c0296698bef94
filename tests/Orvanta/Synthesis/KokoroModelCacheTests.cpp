/*
 * Checks when the model cache downloads, what it asks for and what it hands out. A counting
 * downloader takes the place of the network and records each request, so the tests can tell a load
 * from a hit. Models registered beforehand are used without a download, and a failed or incomplete
 * download reaches the caller as an error.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::KokoroModelCache;
using orvanta::TtsModels;
using Variant = orvanta::ModelNames::TTS::Variant;
using Variants = std::set<Variant>;

// A download of the stand-in bundles that remembers what it was asked for.
struct CountingDownloader {
    std::vector<Variants> requests;
    // Variants that are asked for but left out of the answer, as if the download had lacked them.
    Variants withheld;

    KokoroModelCache::Downloader downloader()
    {
        // Holds a pointer to this object, so the downloader has to outlive the cache that uses it;
        // the tests declare it first.
        return [this](const Variants& variants, const std::stop_token&) {
            requests.push_back(variants);
            TtsModels::ModelMap models;
            for (Variant variant : variants) {
                if (!withheld.contains(variant))
                    models[variant] = testing_support::loadStandInKokoro(variant);
            }
            return TtsModels(models);
        };
    }
};

TEST(KokoroModelCacheTest, LoadsWhatIsAskedForOnceAndOnlyThat)
{
    CountingDownloader downloads;
    KokoroModelCache cache(downloads.downloader());
    // Asking for a property is enough to load the variant it belongs to, and no other.
    EXPECT_EQ(cache.tokenLength(Variant::fiveSecond), 124);
    EXPECT_EQ(downloads.requests, (std::vector<Variants> { { Variant::fiveSecond } }));
    // An empty set stands for the default, the fifteen-second variant.
    cache.loadModelsIfNeeded(Variants {});
    EXPECT_EQ(downloads.requests.back(), Variants { Variant::fifteenSecond });
    cache.loadModelsIfNeeded();
    cache.model(Variant::fifteenSecond);
    // Still two requests: neither of the last two calls found anything to fetch.
    EXPECT_EQ(downloads.requests.size(), 2u);
    EXPECT_EQ(cache.tokenLength(Variant::fifteenSecond), 242);
    EXPECT_EQ(cache.referenceEmbeddingDimension(), 256);
}

TEST(KokoroModelCacheTest, ReferenceWidthComesFromTheFirstModelAtHand)
{
    CountingDownloader downloads;
    KokoroModelCache registered(downloads.downloader());
    registered.registerPreloadedModels(
        { { Variant::fiveSecond, testing_support::loadStandInKokoro(Variant::fiveSecond) } });
    EXPECT_EQ(registered.referenceEmbeddingDimension(), 256);
    EXPECT_TRUE(downloads.requests.empty());

    KokoroModelCache empty(downloads.downloader());
    // With nothing at hand the cache loads the default variant to learn the width.
    EXPECT_EQ(empty.referenceEmbeddingDimension(), 256);
    EXPECT_EQ(downloads.requests, (std::vector<Variants> { { Variant::fifteenSecond } }));
}

TEST(KokoroModelCacheTest, AVariantTheDownloadLacksIsNotFound)
{
    CountingDownloader downloads;
    downloads.withheld = { Variant::fiveSecond };
    KokoroModelCache cache(downloads.downloader());
    try {
        cache.model(Variant::fiveSecond);
        // Leaves the test at once, as the code below would have no error to look at.
        FAIL() << "a missing variant must not be handed out";
    } catch (const orvanta::TTSError& error) {
        EXPECT_STREQ(error.what(), "Model kokoro_21_5s.mlmodelc not found");
    }
    // The return type has to be written out, since a lambda that only throws would be taken to
    // return void.
    KokoroModelCache failing(
        [](const Variants&, const std::stop_token&) -> TtsModels { throw std::runtime_error("offline"); });
    EXPECT_THROW(failing.loadModelsIfNeeded(), std::runtime_error);
}

} // namespace
