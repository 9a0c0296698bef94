#include <gtest/gtest.h>

#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtSManager.h"
#include "Support/LogRecorder.h"
#include "SynthesisTestSupport.h"

namespace {

using orvanta::KokoroSynthesizer;
using orvanta::TTSError;
using Variant = orvanta::ModelNames::TTS::Variant;

// Runs the operation and returns the bare payload of a processingFailed error, so the expected
// texts carry no "Processing failed: " prefix. A TTSError of another kind comes back as its full
// what(), which shows in the mismatch. Other exceptions pass through and fail the test.
std::string processingFailure(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const TTSError& error) {
        return error.kind() == TTSError::Kind::processingFailed ? error.payload() : error.what();
    }
    return "no failure";
}

// Brackets vanish without leaving a space, so "f(x)" becomes "fx", while runs of blanks, tabs and
// newlines shrink to one space and the ends are trimmed.
TEST(SynthesisInputTest, SanitisingDropsBracketsAndCollapsesWhiteSpace)
{
    struct Case {
        const char* input;
        const char* output;
    };
    for (const Case c : { Case { "a  \tb\nc", "a b c" }, Case { " f(x) = [y] ", "fx = y" },
             Case { "Keep, all: other! Marks?", "Keep, all: other! Marks?" }, Case { "{a} (b)", "a b" } }) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(KokoroSynthesizer::sanitizeInput(c.input), c.output);
    }
    EXPECT_EQ(processingFailure([] { KokoroSynthesizer::sanitizeInput(" \n "); }), "Input text is empty");
    // The text is not blank before stripping, but a single space is left after it, hence a
    // different message from the blank input above.
    EXPECT_EQ(processingFailure([] { KokoroSynthesizer::sanitizeInput("() []"); }),
        "Input text is empty after stripping parentheses");
    // The bare removal step accepts an empty result; it is sanitizeInput that refuses one.
    EXPECT_EQ(KokoroSynthesizer::removeDelimiterCharacters("()[]{}"), "");
}

// Without a preference the short variant is taken up to 71 tokens, although its capacity here is
// 124: 72 already goes to the long one. With a preference the capacity alone decides, so 124 fits
// the short variant and 125 is an error, not a silent move to the long one.
TEST(SynthesisInputTest, VariantsFollowTheTokenCount)
{
    const KokoroSynthesizer::TokenCapacities capacities { 124, 242 };
    struct Case {
        int tokens;
        std::optional<Variant> preference;
        std::optional<Variant> chosen; // nothing: an error
    };
    const Case cases[] = {
        { 71, std::nullopt, Variant::fiveSecond },
        { 72, std::nullopt, Variant::fifteenSecond },
        { 242, std::nullopt, Variant::fifteenSecond },
        { 243, std::nullopt, std::nullopt },
        { 124, Variant::fiveSecond, Variant::fiveSecond },
        { 125, Variant::fiveSecond, std::nullopt },
        { 10, Variant::fifteenSecond, Variant::fifteenSecond },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        if (c.chosen)
            EXPECT_EQ(KokoroSynthesizer::selectVariant(c.tokens, c.preference, capacities), *c.chosen);
        else
            EXPECT_THROW(KokoroSynthesizer::selectVariant(c.tokens, c.preference, capacities), TTSError);
    }
    EXPECT_EQ(processingFailure([&] {
        KokoroSynthesizer::selectVariant(125, std::nullopt, { 124, 124 });
    }),
        "Chunk token count 125 exceeds supported capacities (short=124, long=124)");
    // The short capacity also binds below the limit of 71: 61 tokens do not fit 60, so the long
    // variant is chosen.
    EXPECT_EQ(KokoroSynthesizer::selectVariant(61, std::nullopt, { 60, 242 }), Variant::fifteenSecond);
}

TEST(SynthesisInputTest, SpeakerIdsPickVoicesOfTheCatalogue)
{
    // The manager's own default voice is blank, so a row without a voice and with speaker 0 must
    // still end in af_heart.
    orvanta::TtSManager manager("  ", 0, std::make_shared<orvanta::KokoroModelCache>());
    struct Case {
        std::optional<std::string> voice;
        std::int64_t speakerId;
        const char* resolved;
    };
    // Other ids index the catalogue by their magnitude modulo 54: 54 gives 0, af_alloy; 3 gives
    // af_heart; -1 gives 1, af_aoede. The magnitude of the smallest int64 does not fit in an
    // int64, so that row catches plain negation. A given voice is trimmed and wins over the id,
    // and a blank one counts as none.
    const Case cases[] = {
        { std::nullopt, 0, "af_heart" },
        { std::nullopt, 54, "af_alloy" },
        { std::nullopt, 3, "af_heart" },
        { std::nullopt, -1, "af_aoede" },
        { std::nullopt, std::numeric_limits<std::int64_t>::min(), "bm_george" }, // 2^63 mod 54 = 26
        { " bf_emma\n", 7, "bf_emma" },
        { "   ", 54, "af_alloy" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speakerId);
        EXPECT_EQ(manager.resolveVoice(c.voice, c.speakerId), c.resolved);
    }
}

TEST(SynthesisInputTest, StagesNeedTheirContext)
{
    EXPECT_EQ(processingFailure([] { KokoroSynthesizer::synthesizeDetailed("Hello.", "af_heart", 1, {}, {}); }),
        "KokoroSynthesizer requires lexicon assets context. Use TtSManager or withLexiconAssets(_:operation:).");
    EXPECT_EQ(processingFailure([] { KokoroSynthesizer::loadModel(std::nullopt); }),
        "KokoroSynthesizer requires a model cache context. Use TtSManager or withModelCache(_:operation:).");
    orvanta::KokoroModelCache cache;
    // The comparison runs inside the operation, since the binding is gone by the time
    // withModelCache returns.
    const bool bound = KokoroSynthesizer::withModelCache(
        cache, [&] { return KokoroSynthesizer::Context::current().modelCache == &cache; });
    EXPECT_TRUE(bound);
    EXPECT_EQ(KokoroSynthesizer::Context::current().modelCache, nullptr);
    // A binding must also be undone when the operation throws. The lambda names int as its return
    // type because one that just throws would otherwise return void.
    EXPECT_THROW(KokoroSynthesizer::withModelCache(cache, []() -> int { throw std::runtime_error("inside"); }),
        std::runtime_error);
    EXPECT_EQ(KokoroSynthesizer::Context::current().modelCache, nullptr);
}

TEST(ChunkInferenceTest, IdsAreFittedAndShortPredictionsLoseTheirTail)
{
    testing_support::PrivateCache privateCache;
    // The loader throws, so the models can come from nowhere but the registration below.
    orvanta::KokoroModelCache cache(
        [](const auto&, const auto&) -> orvanta::TtsModels { throw std::runtime_error("none"); });
    cache.registerPreloadedModels(testing_support::standInModels().kokoroModels());
    const testing_support::ToneReader reader;
    const std::vector<float> voice(256, 0.0f);
    const auto segment = reader.segment();
    struct Case {
        size_t ids;
        Variant variant;
        int target;
        size_t samples;
    };
    // Where the tail is kept, the audio is one segment longer than the fitted ids: 4 ids give 5
    // segments, and 130 ids cut to 124 give 125. The same 4 ids lose their tail on the five-second
    // variant and keep it on the fifteen-second one.
    const Case cases[] = {
        { 4, Variant::fiveSecond, 124, 4 * segment }, // the 2400-sample tail is cut
        { 4, Variant::fifteenSecond, 242, 5 * segment },
        { 130, Variant::fiveSecond, 124, 125 * segment }, // cut to 124 ids; long enough to keep its tail
    };
    testing_support::LogRecorder log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        std::vector<std::int32_t> ids(c.ids, 5);
        // Id 0 is the boundary on both sides, so 4 ids are 0, 5, 5, 0.
        ids.front() = ids.back() = 0;
        const auto [samples, time] = KokoroSynthesizer::withModelCache(
            cache, [&] { return KokoroSynthesizer::synthesizeChunk({}, ids, c.variant, c.target, voice); });
        EXPECT_EQ(samples.size(), c.samples);
        EXPECT_GE(time, 0);
    }
    EXPECT_TRUE(log.contains("input_ids length (130) exceeds targetTokens=124"));
    // Empty ids are refused, and the message names the chunk by its words joined with a space.
    EXPECT_EQ(processingFailure([&] {
        KokoroSynthesizer::withModelCache(cache, [&] {
            orvanta::TextChunk chunk;
            chunk.words = { "two", "words" };
            return KokoroSynthesizer::synthesizeChunk(chunk, {}, Variant::fiveSecond, 124, voice);
        });
    }),
        "No input IDs generated for chunk: two words");
}

// A missing folder counts as 0 instead of throwing. Files in subfolders are included, 100 + 23 =
// 123, and the subfolder itself adds nothing.
TEST(SynthesisInputTest, FolderSizesCountFilesOnly)
{
    testing_support::TemporaryDirectory folder;
    EXPECT_EQ(KokoroSynthesizer::directorySize(folder.path() / "missing"), 0u);
    platform::createDirectories(folder.path() / "inner");
    platform::writeFileAtomically(folder.path() / "a.onnx", std::string(100, 'a'));
    platform::writeFileAtomically(folder.path() / "inner" / "b.bin", std::string(23, 'b'));
    EXPECT_EQ(KokoroSynthesizer::directorySize(folder.path()), 123u);
}

// A phoneme the vocabulary lacks, here "x", is skipped without leaving a gap. No phonemes at all
// still give the two boundaries.
TEST(ChunkInferenceTest, PhonemesBecomeIdsBetweenBoundaries)
{
    const KokoroSynthesizer::Vocabulary vocabulary { { "a", 5 }, { "b", 7 } };
    EXPECT_EQ(KokoroSynthesizer::phonemesToInputIds({ "a", "x", "b" }, vocabulary),
        (std::vector<std::int32_t> { 0, 5, 7, 0 }));
    EXPECT_EQ(KokoroSynthesizer::phonemesToInputIds({}, vocabulary), (std::vector<std::int32_t> { 0, 0 }));
}

} // namespace
