// The synthesis pipeline: one normalised text becomes a 24 kHz mono WAV. The
// text is cut into chunks of phoneme tokens that fit a model variant, each
// chunk is spoken by one prediction with the voice's vector for its length,
// and the chunk audio is joined with short crossfades, scaled to full range,
// re-timed to the speaking speed and encoded.
//
// A namespace of static operations. A synthesis reaches its model cache and
// lexicon asset manager through a context bound to the calling thread
// (withModelCache, withLexiconAssets); the chunk workers see the caller's
// binding. Process-wide state (the array pool, the voice caches, the
// vocabulary and the lexicon) guards itself, so syntheses may run at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Foundation/ModelNames.h"
#include "Orvanta/Synthesis/MultiArrayPool.h"
#include "Orvanta/Synthesis/Text/KokoroVocabulary.h"
#include "Orvanta/Synthesis/Text/TextChunk.h"
#include "Orvanta/Synthesis/Text/TtsPhoneticOverride.h"
#include "Orvanta/Synthesis/TtsModels.h"

namespace orvanta {

class KokoroModelCache;
class LexiconAssetManager;

class KokoroSynthesizer {
public:
    using Variant = ModelNames::TTS::Variant;
    using Vocabulary = KokoroVocabulary::Vocabulary;

    // Token capacities of the 5 s and 15 s variants.
    struct TokenCapacities {
        int shortCapacity = 0;
        int longCapacity = 0;
        int capacity(Variant variant) const { return variant == Variant::fiveSecond ? shortCapacity : longCapacity; }
    };

    // What is known of a chunk before inference.
    struct ChunkInfoTemplate {
        int index = 0;
        std::string text;
        int wordCount = 0;
        std::vector<std::string> words;
        std::vector<std::string> atoms;
        int pauseAfterMs = 0;
        int tokenCount = 0; // input ids, the two boundary zeros included
        Variant variant = Variant::fifteenSecond;
        int targetTokens = 0; // the variant's capacity, to which the ids are padded
    };

    struct ChunkEntry {
        TextChunk chunk;
        std::vector<std::int32_t> inputIds;
        ChunkInfoTemplate info;
    };

    struct ChunkInfo {
        int index = 0;
        std::string text;
        int wordCount = 0;
        std::vector<std::string> words;
        std::vector<std::string> atoms;
        int pauseAfterMs = 0;
        int tokenCount = 0;
        std::vector<float> samples; // 24 kHz, scaled like the whole output
        Variant variant = Variant::fifteenSecond;
    };

    struct Diagnostics {
        std::map<Variant, std::int64_t> variantFootprints; // bytes on disk of each variant used
        std::int64_t lexiconEntryCount = 0;
        std::int64_t lexiconEstimatedBytes = 0;
        std::int64_t audioSampleBytes = 0;
        std::int64_t outputWavBytes = 0;
        Diagnostics updating(std::int64_t newAudioSampleBytes, std::int64_t newOutputWavBytes) const;
    };

    struct SynthesisResult {
        std::string audio; // a complete WAV file
        std::vector<ChunkInfo> chunks; // in text order
        std::optional<Diagnostics> diagnostics;
    };

    struct ChunkSynthesisResult {
        int index = 0;
        std::vector<float> samples;
        double predictionTime = 0; // seconds
    };

    struct VoiceEmbeddingPayload {
        std::filesystem::path sourceURL;
        nlohmann::json json;
    };

    struct VoiceEmbeddingData {
        std::string voiceID; // the voice whose file gave the vector
        std::vector<float> vector;
        float l2Norm = 0;
    };

    // What a synthesis reaches through the thread it runs on.
    struct Context {
        KokoroModelCache* modelCache = nullptr;
        const LexiconAssetManager* lexiconAssets = nullptr;
        static Context& current();
    };

    // Binds a context for its lifetime and restores the previous one after.
    class ScopedContext {
    public:
        explicit ScopedContext(Context context);
        ~ScopedContext();
        ScopedContext(const ScopedContext&) = delete;
        ScopedContext& operator=(const ScopedContext&) = delete;

    private:
        Context m_previous;
    };

    template <typename Operation> static decltype(auto) withModelCache(KokoroModelCache& cache, Operation&& operation)
    {
        ScopedContext scope({ &cache, Context::current().lexiconAssets });
        return std::forward<Operation>(operation)();
    }

    template <typename Operation>
    static decltype(auto) withLexiconAssets(const LexiconAssetManager& assets, Operation&& operation)
    {
        ScopedContext scope({ Context::current().modelCache, &assets });
        return std::forward<Operation>(operation)();
    }

    // Chunks run on at most this many threads at once, and on one only when the
    // process may use a single core: two predictions would then fight for it.
    static constexpr int maximumChunkWorkers = 2;
    // A chunk of at most this many ids takes the 5 s variant when none is asked for.
    static constexpr int shortVariantTokenThreshold = 71;

    // The pipeline. The text is already sanitised; a voiceSpeed of 1 keeps the
    // pace. Needs both context bindings. Throws TTSError and what the stages throw.
    static std::string synthesize(std::string_view text, const std::string& voice, float voiceSpeed,
        std::optional<Variant> variantPreference, const std::vector<TtsPhoneticOverride>& phoneticOverrides,
        const std::stop_token& stop = {});
    static SynthesisResult synthesizeDetailed(std::string_view text, const std::string& voice, float voiceSpeed,
        std::optional<Variant> variantPreference, const std::vector<TtsPhoneticOverride>& phoneticOverrides,
        const std::stop_token& stop = {});

    static TokenCapacities capacities(std::optional<Variant> preference, const std::stop_token& stop = {});
    static int tokenBudget(std::optional<Variant> preference, const std::stop_token& stop = {});
    static int tokenLength(Variant variant, const std::stop_token& stop = {});
    static Variant selectVariant(int tokenCount, std::optional<Variant> preference, const TokenCapacities& capacities);
    static std::vector<ChunkEntry> buildChunkEntries(const std::vector<TextChunk>& chunks, const Vocabulary& vocabulary,
        std::optional<Variant> preference, const TokenCapacities& capacities);

    // Chunk inference.
    static std::vector<std::int32_t> phonemesToInputIds(
        const std::vector<std::string>& phonemes, const Vocabulary& vocabulary);
    static std::vector<std::int32_t> phonemesToInputIds(const std::vector<std::string>& phonemes);
    static std::pair<std::vector<float>, double> synthesizeChunk(const TextChunk& chunk,
        const std::vector<std::int32_t>& inputIds, Variant variant, int targetTokens,
        const std::vector<float>& referenceVector, const std::stop_token& stop = {});

    // Audio assembly and speed.
    static SynthesisResult assemble(std::vector<ChunkSynthesisResult> results, const std::vector<ChunkEntry>& entries);
    static SynthesisResult applySpeed(SynthesisResult result, float voiceSpeed);
    // About length / factor samples at the same pitch; factors near 1 change nothing.
    static std::vector<float> adjustSamples(const std::vector<float>& samples, float factor);

    // Voice embeddings.
    static platform::MultiArray loadVoiceEmbedding(const std::string& voice, int phonemeCount);
    static std::map<int, VoiceEmbeddingData> prepareVoiceEmbeddingCache(
        const std::string& voice, const std::vector<ChunkEntry>& entries, int embeddingDimension);
    static VoiceEmbeddingData fetchVoiceEmbeddingData(
        const std::string& voice, std::int64_t phonemeCount, int expectedDimension);
    static VoiceEmbeddingPayload cachedVoiceEmbeddingPayload(
        const std::string& voice, const std::vector<std::filesystem::path>& candidates);
    static std::vector<std::filesystem::path> candidateVoiceEmbeddingURLs(
        const std::string& voice, const std::filesystem::path& cwd, const std::filesystem::path& voicesDir);
    static std::optional<std::vector<float>> parseVoiceEmbeddingVector(
        const nlohmann::json& json, const std::string& voiceID, std::int64_t phonemeCount);
    static bool hasCachedVoicePayload(const std::string& voice);

    // Model access and input checks.
    static void loadModel(std::optional<Variant> variant, const std::stop_token& stop = {});
    static TtsModels::Model model(Variant variant, const std::stop_token& stop = {});
    static void ensureRequiredFiles(const std::stop_token& stop = {});
    static void loadSimplePhonemeDictionary(const std::stop_token& stop = {});
    static std::string removeDelimiterCharacters(std::string_view text);
    static std::string sanitizeInput(std::string_view text);
    static void validateTextHasDictionaryCoverage(std::string_view text);
    static std::uintmax_t directorySize(const std::filesystem::path& folder);

    static MultiArrayPool& multiArrayPool();
    static const AppLogger& logger();

    // The model cache bound to this thread; throws TTSError processingFailed without one.
    static KokoroModelCache& boundModelCache();

private:
    static std::vector<ChunkSynthesisResult> runChunks(const std::vector<ChunkEntry>& entries,
        const std::map<int, VoiceEmbeddingData>& voices, const std::stop_token& stop);
    static void preparePool(const std::vector<ChunkEntry>& entries, int referenceDimension);
};

} // namespace orvanta
