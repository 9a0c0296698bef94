// The order of one synthesis: resources, models, chunks, voice vectors,
// parallel inference, assembly and speed.
#include "Orvanta/Synthesis/KokoroSynthesizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/LexiconAssetManager.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/LexiconCache.h"
#include "Orvanta/Synthesis/TtsResourceDownloader.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/UnicodeText.h"
#include "Platform/Base/WorkerThread.h"
#include "Platform/Inference/ModelConfiguration.h"

namespace orvanta {
namespace {

using Variant = ModelNames::TTS::Variant;

std::string preferenceText(std::optional<Variant> preference)
{
    return preference ? std::string(variantLabel(*preference)) : "automatic";
}

void logStart(std::string_view text, std::optional<Variant> preference)
{
    const auto& logger = KokoroSynthesizer::logger();
    logger.info("Starting synthesis: '" + platform::privateText(text) + "'");
    logger.info(fmt::format("Input length: {} characters", platform::characterCount(text)));
    logger.info("Variant preference requested: " + preferenceText(preference));
}

void ensureLexiconAssets(const std::stop_token& stop)
{
    const LexiconAssetManager* assets = KokoroSynthesizer::Context::current().lexiconAssets;
    if (assets == nullptr)
        throw TTSError::processingFailed("KokoroSynthesizer requires lexicon assets context. Use TtSManager or "
                                         "withLexiconAssets(_:operation:).");
    assets->ensureLexiconCache(stop);
}

// A voice payload already in memory needs no file, so the downloader is not asked at all.
void ensureVoiceFile(const std::string& voice, const std::stop_token& stop)
{
    if (KokoroSynthesizer::hasCachedVoicePayload(voice))
        return;
    try {
        TtsResourceDownloader::ensureVoiceEmbedding(voice, stop);
    } catch (const std::exception&) {
        // A voice file of the working folder may still serve; the voice loader decides.
    }
}

PhonemeSet allowedPhonemes(const KokoroSynthesizer::Vocabulary& vocabulary)
{
    PhonemeSet allowed;
    allowed.reserve(vocabulary.size());
    for (const auto& [token, id] : vocabulary)
        allowed.insert(token);
    return allowed;
}

// Completes the diagnostics that assembly began, so it has to run after assemble. The lexicon
// figures come from the metrics passed in, not from the cache's state at this moment.
KokoroSynthesizer::Diagnostics diagnosticsOf(const KokoroSynthesizer::SynthesisResult& result,
    const std::vector<KokoroSynthesizer::ChunkEntry>& entries, const LexiconCache::Metrics& metrics)
{
    // Assembly has filled in the sizes of the audio.
    KokoroSynthesizer::Diagnostics diagnostics = result.diagnostics.value_or(KokoroSynthesizer::Diagnostics {});
    for (const auto& entry : entries) {
        const Variant variant = entry.info.variant;
        // Each variant's folder is walked once, however many chunks used it. A bundle folder that
        // cannot be opened is entered with 0 bytes.
        if (diagnostics.variantFootprints.contains(variant))
            continue;
        try {
            const auto folder
                = TtsModels::getCacheDirectory() / "Models" / "kokoro" / std::string(ModelNames::TTS::bundle(variant));
            diagnostics.variantFootprints[variant]
                = static_cast<std::int64_t>(KokoroSynthesizer::directorySize(folder));
        } catch (const std::exception&) {
            // No cache folder: the variant is left out.
        }
    }
    diagnostics.lexiconEntryCount = metrics.entryCount;
    // An estimate of two bytes per character: 1000 characters count as 2000 bytes, with no
    // allowance for the containers that hold them.
    diagnostics.lexiconEstimatedBytes = 2 * metrics.characterCount;
    return diagnostics;
}

} // namespace

std::string KokoroSynthesizer::synthesize(std::string_view text, const std::string& voice, float voiceSpeed,
    std::optional<Variant> variantPreference, const std::vector<TtsPhoneticOverride>& phoneticOverrides,
    const std::stop_token& stop)
{
    // The measured time covers the whole pipeline, including any download or model load that this
    // call sets off.
    const auto start = std::chrono::steady_clock::now();
    auto result = synthesizeDetailed(text, voice, voiceSpeed, variantPreference, phoneticOverrides, stop);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    logger().info(fmt::format(
        "Total synthesis time: {:.3f}s for {} characters", elapsed.count(), platform::characterCount(text)));
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // WAV would be copied.
    return std::move(result.audio);
}

// The steps depend on each other. The lexicon must be loaded before the coverage check, which
// would otherwise count every word as missing. The capacities must be known before the text is
// cut, and the entries before the voice vectors and the pool, which are chosen from the chunks'
// token counts and widths.
KokoroSynthesizer::SynthesisResult KokoroSynthesizer::synthesizeDetailed(std::string_view text,
    const std::string& voice, float voiceSpeed, std::optional<Variant> variantPreference,
    const std::vector<TtsPhoneticOverride>& phoneticOverrides, const std::stop_token& stop)
{
    logStart(text, variantPreference);
    ensureLexiconAssets(stop);
    ensureVoiceFile(voice, stop);
    loadModel(variantPreference, stop);
    loadSimplePhonemeDictionary(stop);
    validateTextHasDictionaryCoverage(text);
    KokoroModelCache& cache = boundModelCache();
    const auto vocabulary = KokoroVocabulary::shared().getVocabulary(stop);
    const TokenCapacities capacity = capacities(variantPreference, stop);

    const LexiconCache::Metrics metrics = LexiconCache::shared().metrics();
    loadSimplePhonemeDictionary(stop);
    // Both lexicon pointers are dereferenced in the call below, so the dictionary has to be loaded
    // by the time they are taken.
    const LexiconCache::Lexicons lexicons = LexiconCache::shared().lexicons();
    // Chunks are cut to the long capacity and each one gets its variant afterwards. With a
    // preference both capacities are equal, so the same argument is then the preferred variant's
    // own limit.
    const auto chunks = KokoroChunker::chunk(text, *lexicons.word, *lexicons.caseSensitive, capacity.longCapacity,
        false, allowedPhonemes(*vocabulary), phoneticOverrides);
    if (chunks.empty())
        throw TTSError::processingFailed("No valid words found in text");
    const auto entries = buildChunkEntries(chunks, *vocabulary, variantPreference, capacity);

    // Both the voice vectors and the pooled reference arrays are made for this width, so it is
    // settled before either.
    const int referenceDimension = cache.referenceEmbeddingDimension(stop);
    const auto voices = prepareVoiceEmbeddingCache(voice, entries, referenceDimension);
    preparePool(entries, referenceDimension);
    logger().info(fmt::format("Starting audio inference across {} chunk(s)", entries.size()));
    auto results = runChunks(entries, voices, stop);
    std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.index < b.index; });

    SynthesisResult result = assemble(std::move(results), entries);
    result.diagnostics = diagnosticsOf(result, entries, metrics);
    return applySpeed(std::move(result), voiceSpeed);
}

int KokoroSynthesizer::tokenLength(Variant variant, const std::stop_token& stop)
{
    return boundModelCache().tokenLength(variant, stop);
}

// With a preference only that variant is measured, and its length fills both fields: a length of
// 100 gives { 100, 100 }. Without one, both variants are measured, which loads whichever is not
// active yet.
KokoroSynthesizer::TokenCapacities KokoroSynthesizer::capacities(
    std::optional<Variant> preference, const std::stop_token& stop)
{
    if (preference) {
        const int length = tokenLength(*preference, stop);
        return { length, length };
    }
    // The binding belongs to the calling thread, so the cache is looked up here and the worker
    // gets a reference to it.
    KokoroModelCache& cache = boundModelCache();
    platform::WorkerThread shortWorker;
    auto shortLength = shortWorker.run([&] { return cache.tokenLength(Variant::fiveSecond, stop); });
    std::optional<int> longLength;
    std::exception_ptr longFailure;
    try {
        longLength = cache.tokenLength(Variant::fifteenSecond, stop);
    } catch (...) {
        // The failure is held back so that the worker's result is always collected before this
        // function leaves; its lambda uses references to the cache and the stop token. If both
        // lookups fail, get() throws first and the short variant's error is the one passed on.
        longFailure = std::current_exception();
    }
    const int shortCapacity = shortLength.get();
    if (longFailure)
        std::rethrow_exception(longFailure);
    return { shortCapacity, *longLength };
}

int KokoroSynthesizer::tokenBudget(std::optional<Variant> preference, const std::stop_token& stop)
{
    const TokenCapacities capacity = capacities(preference, stop);
    // An empty preference does not compare equal to a variant, so it gets the long capacity, the
    // size to which synthesizeDetailed cuts its chunks.
    return preference == Variant::fiveSecond ? capacity.shortCapacity : capacity.longCapacity;
}

// A preferred variant is never swapped for the other: a chunk beyond its capacity is an error,
// even if the 15 s variant could hold it. Without a preference the choice depends on the token
// count alone.
KokoroSynthesizer::Variant KokoroSynthesizer::selectVariant(
    int tokenCount, std::optional<Variant> preference, const TokenCapacities& capacity)
{
    if (preference) {
        const int limit = capacity.capacity(*preference);
        if (tokenCount > limit)
            throw TTSError::processingFailed(fmt::format(
                "Chunk token count {} exceeds {} capacity {}", tokenCount, variantLabel(*preference), limit));
        return *preference;
    }
    if (tokenCount > capacity.longCapacity)
        throw TTSError::processingFailed(fmt::format("Chunk token count {} exceeds supported capacities (short={}, "
                                                     "long={})",
            tokenCount, capacity.shortCapacity, capacity.longCapacity));
    // The 5 s variant stops at the lower of its capacity and the fixed threshold of 71. With a
    // short capacity of 100 the limit is 71, so 71 tokens stay short and 72 are promoted; with a
    // capacity of 60 the limit is 60.
    const int threshold = std::min(capacity.shortCapacity, shortVariantTokenThreshold);
    if (tokenCount <= threshold)
        return Variant::fiveSecond;
    logger().notice(fmt::format("Promoting chunk to Kokoro 15s variant: token count {} exceeds short threshold={} "
                                "(short capacity={}, long capacity={})",
        tokenCount, threshold, capacity.shortCapacity, capacity.longCapacity));
    return Variant::fifteenSecond;
}

// Pairs each chunk with its ids, its variant and the width its arrays will have. The index is the
// position in the text, and one chunk that fits no permitted variant makes the whole call throw.
std::vector<KokoroSynthesizer::ChunkEntry> KokoroSynthesizer::buildChunkEntries(const std::vector<TextChunk>& chunks,
    const Vocabulary& vocabulary, std::optional<Variant> preference, const TokenCapacities& capacity)
{
    std::vector<ChunkEntry> entries;
    entries.reserve(chunks.size());
    for (size_t index = 0; index < chunks.size(); ++index) {
        const TextChunk& chunk = chunks[index];
        auto inputIds = phonemesToInputIds(chunk.phonemes, vocabulary);
        // The count is taken before the ids are moved into the entry below. selectVariant throws
        // when it exceeds the chosen variant's capacity, so the ids always fit the target width.
        const int count = static_cast<int>(inputIds.size());
        const Variant variant = selectVariant(count, preference, capacity);
        const int target = capacity.capacity(variant);
        ChunkInfoTemplate info { .index = static_cast<int>(index),
            .text = chunk.text,
            .wordCount = static_cast<int>(chunk.words.size()),
            .words = chunk.words,
            .atoms = chunk.atoms,
            .pauseAfterMs = chunk.pauseAfterMs,
            .tokenCount = std::min(target, count),
            .variant = variant,
            .targetTokens = target };
        entries.push_back({ chunk, std::move(inputIds), std::move(info) });
    }
    logger().info(entries.size() == 1 ? std::string("Text fits in single chunk")
                                      : fmt::format("Text split into {} chunks", entries.size()));
    return entries;
}

// One rented "random_phases" per chunk, an "input_ids" and an "attention_mask"
// per chunk of each width, and one "ref_s" per chunk.
void KokoroSynthesizer::preparePool(const std::vector<ChunkEntry>& entries, int referenceDimension)
{
    MultiArrayPool& pool = multiArrayPool();
    const int chunks = std::max<int>(1, static_cast<int>(entries.size()));
    pool.preallocate({ 1, 9 }, platform::ArrayDataType::float32, chunks, true);
    // Chunks are grouped by width because arrays of different shapes cannot stand in for each
    // other. Two chunks of width 100 and one of width 200 ask for four arrays of 100 and two of
    // 200.
    std::map<int, int> widths;
    for (const auto& entry : entries)
        ++widths[entry.info.targetTokens];
    for (const auto& [width, count] : widths)
        pool.preallocate({ 1, width }, platform::ArrayDataType::int32, 2 * count, false);
    pool.preallocate({ 1, referenceDimension }, platform::ArrayDataType::float32, chunks, false);
}

// The chunks in text order over a few workers; the first failure stops the
// others and is passed on once all have finished.
std::vector<KokoroSynthesizer::ChunkSynthesisResult> KokoroSynthesizer::runChunks(
    const std::vector<ChunkEntry>& entries, const std::map<int, VoiceEmbeddingData>& voices,
    const std::stop_token& stop)
{
    const auto total = entries.size();
    // The voice vectors are looked up before any thread starts, so a missing one throws before
    // inference begins. The key is the full number of input ids. The pointers stay valid because
    // the map is const here and outlives the workers.
    std::vector<const VoiceEmbeddingData*> vectors;
    for (size_t index = 0; index < total; ++index) {
        auto found = voices.find(static_cast<int>(entries[index].inputIds.size()));
        if (found == voices.end())
            throw TTSError::processingFailed(fmt::format(
                "Missing voice embedding for chunk {} with {} tokens", index + 1, entries[index].inputIds.size()));
        vectors.push_back(&found->second);
    }
    // The slots exist from the start and each index is claimed by one thread, so results are
    // written without a lock and land in text order whichever chunk finishes first.
    std::vector<ChunkSynthesisResult> results(total);
    std::atomic<size_t> next = 0;
    // A separate stop source lets one failed chunk halt the others without touching the caller's
    // token. The caller's stop is forwarded into it, so the chunks need to watch only this one.
    std::stop_source failed;
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Context bindings are per thread, so the caller's is copied here and bound again in each
    // worker.
    const Context context = Context::current();
    const auto speak = [&](size_t index) {
        const ChunkEntry& entry = entries[index];
        try {
            logger().info(fmt::format("Processing chunk {}/{}: {} words", index + 1, total, entry.chunk.words.size()));
            logger().info(fmt::format("Chunk {} text: '{}'", index + 1, platform::privateText(entry.info.text)));
            logger().info(fmt::format("Chunk {} using Kokoro {} model", index + 1, variantLabel(entry.info.variant)));
            auto [samples, time] = synthesizeChunk(entry.chunk, entry.inputIds, entry.info.variant,
                entry.info.targetTokens, vectors[index]->vector, failed.get_token());
            results[index] = { static_cast<int>(index), std::move(samples), time };
        } catch (...) {
            // Nothing may escape from here, as an exception leaving a thread's function ends the
            // process. Only the first failure is kept; later ones may merely be the result of the
            // stop it requests.
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            failed.request_stop();
        }
    };
    const auto work = [&] {
        ScopedContext scope(context);
        // If the caller has already requested a stop, the callback runs during this construction,
        // and the loop below then speaks no chunk.
        std::stop_callback forward(stop, [&] { failed.request_stop(); });
        // Each increment claims one index for one thread. A stop can leave slots of the results
        // empty, which is why the failure and the caller's stop are both checked before the
        // results are returned.
        for (size_t index = next++; index < total && !failed.stop_requested(); index = next++)
            speak(index);
    };
    {
        // With five chunks and eight cores the count is min(5, 2, 8) = 2: the first chunk runs
        // alone, then one extra thread and the calling thread share the other four. With a single
        // chunk or core, the calling thread does everything in work().
        const size_t count = std::min<size_t>({ total, static_cast<size_t>(maximumChunkWorkers),
            static_cast<size_t>(platform::availablePhysicalCores()) });
        if (count > 1) {
            // The first chunk is what a listener waits for: it runs alone, with
            // every thread of the graph's pool, and the others follow two at a time.
            std::stop_callback forward(stop, [&] { failed.request_stop(); });
            speak(next++);
        }
        // The jthreads join when this block ends, so every chunk has finished before failure is
        // read below without its mutex, and before the locals they refer to are destroyed.
        std::vector<std::jthread> workers;
        // Counting starts at 1 because the calling thread is itself one of the workers.
        for (size_t worker = 1; worker < count; ++worker)
            workers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
    // A stop seen between chunks ends the loops without an exception, so it has to be checked for
    // separately. A stop that comes after the last chunk but before this check also discards the
    // results.
    if (stop.stop_requested())
        throw TTSError::processingFailed("Synthesis was cancelled");
    return results;
}

} // namespace orvanta
