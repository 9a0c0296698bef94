// The voice vector of a chunk: read from the voice's JSON file (working
// folder first, then the cache), chosen by the chunk's id count, checked
// against the model's width, and kept for the life of the process.
#include <charconv>
#include <cmath>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Orvanta/Synthesis/TtsResourceDownloader.h"
#include "Platform/Base/Files.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

using Json = nlohmann::json;

// The id count is part of the key because one voice file can hold a different vector for each
// count.
struct VectorKey {
    std::string voice;
    std::int64_t phonemeCount;
    bool operator==(const VectorKey&) const = default;
};

struct VectorKeyHash {
    size_t operator()(const VectorKey& key) const
    {
        return std::hash<std::string>()(key.voice) ^ (std::hash<std::int64_t>()(key.phonemeCount) * 31);
    }
};

// Both caches under one lock, held only for single reads and writes.
struct VoiceCaches {
    std::mutex lock;
    std::unordered_map<std::string, KokoroSynthesizer::VoiceEmbeddingPayload> payloads;
    std::unordered_map<VectorKey, std::vector<float>, VectorKeyHash> vectors;

    static VoiceCaches& shared()
    {
        static VoiceCaches caches;
        return caches;
    }
};

// All or nothing: one element that is not a number rejects the whole array. An empty array gives
// an empty vector, which counts as found and is left to the width check in
// fetchVoiceEmbeddingData.
std::optional<std::vector<float>> parseArray(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<float> vector;
    vector.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_number())
            return std::nullopt;
        vector.push_back(element.get<float>());
    }
    return vector;
}

// Takes an optional sign and ASCII digits over the whole name: "+12" gives 12 and "-3" gives -3,
// while "", "+" and "1.5" give nothing.
std::optional<std::int64_t> decimalName(const std::string& name)
{
    std::string_view digits = name;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    // std::from_chars reads a minus sign but not a plus, so a leading plus is stepped over. The
    // digits check above has already ruled out an empty name, which front() needs.
    const char* begin = name.data() + (name.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, name.data() + name.size(), value);
    // Digits too many for 64 bits are reported here as an error, so such a name is ignored like
    // any other non-number.
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return value;
}

// Picks the exact count if present, else the largest count below it. With keys 10, 50 and 100, a
// count of 50 or 70 gives the vector of 50, and a count of 5 gives nothing.
std::optional<std::vector<float>> byPhonemeCount(const Json& object, std::int64_t phonemeCount)
{
    std::vector<std::pair<std::int64_t, std::vector<float>>> table;
    for (const auto& [name, value] : object.items()) {
        const auto number = decimalName(name);
        auto vector = number ? parseArray(value) : std::nullopt;
        if (vector)
            table.emplace_back(*number, std::move(*vector));
    }
    // Names such as "05" and "5" parse to the same number. The stable sort keeps them in the
    // object's order, so the exact search returns the first of them and the backward search the
    // last.
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, vector] : table) {
        if (number == phonemeCount)
            return vector;
    }
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
        if (entry->first <= phonemeCount)
            return entry->second;
    }
    return std::nullopt;
}

float l2Norm(const std::vector<float>& vector)
{
    // The 0.0f start value makes the sum run in float; only the root is taken in double. For (3,
    // 4) the sum is 25 and the result 5.
    const float sumOfSquares = std::inner_product(vector.begin(), vector.end(), vector.begin(), 0.0f);
    return static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares)));
}

// An empty vector marks failure, and reportPath is filled in only then, for the caller's error
// text.
struct Attempt {
    std::optional<std::vector<float>> vector;
    bool readFromDisk = false;
    fs::path reportPath;
};

// Load failures become a warning and an empty vector rather than an exception, which lets
// fetchVoiceEmbeddingData go on to its fallback voice.
Attempt tryVoice(const std::string& voice, std::int64_t phonemeCount, const fs::path& cwd, const fs::path& voicesDir)
{
    const auto& logger = KokoroSynthesizer::logger();
    auto& caches = VoiceCaches::shared();
    const auto candidates = KokoroSynthesizer::candidateVoiceEmbeddingURLs(voice, cwd, voicesDir);
    Attempt attempt;
    KokoroSynthesizer::VoiceEmbeddingPayload payload;
    try {
        // Asked before the load, because a successful load fills the cache and the answer would
        // then be yes. It only steers the later log line, so another thread loading the voice in
        // between does no harm.
        attempt.readFromDisk = !KokoroSynthesizer::hasCachedVoicePayload(voice);
        payload = KokoroSynthesizer::cachedVoiceEmbeddingPayload(voice, candidates);
    } catch (const std::exception& failure) {
        logger.warning("Failed to load voice embedding for " + voice + ": " + failure.what());
        // The candidate list is empty when the voice name is not valid, and front() must not be
        // called on it then.
        attempt.reportPath = candidates.empty() ? voicesDir : candidates.front();
        return attempt;
    }
    {
        std::lock_guard lock(caches.lock);
        if (auto found = caches.vectors.find({ voice, phonemeCount }); found != caches.vectors.end()) {
            attempt.vector = found->second;
            return attempt;
        }
    }
    // Parsing runs without the lock, so two threads may work out the same key at once; the later
    // store simply replaces the earlier one. A failed parse is not remembered and is tried again
    // on the next request.
    attempt.vector = KokoroSynthesizer::parseVoiceEmbeddingVector(payload.json, voice, phonemeCount);
    if (attempt.vector) {
        std::lock_guard lock(caches.lock);
        caches.vectors[{ voice, phonemeCount }] = *attempt.vector;
    } else {
        logger.warning(
            "Voice embedding payload lacked usable vector for " + voice + " at " + payload.sourceURL.string());
        attempt.reportPath = payload.sourceURL;
    }
    return attempt;
}

} // namespace

// The order is the priority, as the loader takes the first path that exists. The name is checked
// before it becomes part of a path, and a refused name yields no candidates.
std::vector<fs::path> KokoroSynthesizer::candidateVoiceEmbeddingURLs(
    const std::string& voice, const fs::path& cwd, const fs::path& voicesDir)
{
    if (!TtsResourceDownloader::isValidVoiceName(voice))
        return {};
    const std::string file = voice + ".json";
    return { cwd / "voices" / file, cwd / file, voicesDir / file };
}

bool KokoroSynthesizer::hasCachedVoicePayload(const std::string& voice)
{
    auto& caches = VoiceCaches::shared();
    std::lock_guard lock(caches.lock);
    return caches.payloads.contains(voice);
}

// A cached payload is returned whatever the candidates are, so a file changed on disk is not
// noticed until the process restarts.
KokoroSynthesizer::VoiceEmbeddingPayload KokoroSynthesizer::cachedVoiceEmbeddingPayload(
    const std::string& voice, const std::vector<fs::path>& candidates)
{
    auto& caches = VoiceCaches::shared();
    {
        std::lock_guard lock(caches.lock);
        if (auto found = caches.payloads.find(voice); found != caches.payloads.end())
            return found->second;
    }
    for (const auto& candidate : candidates) {
        std::error_code error;
        // Errors go into the error code, so a path that cannot be examined is passed over instead
        // of ending the search.
        if (!fs::exists(fs::symlink_status(candidate, error)))
            continue;
        // The first path present decides: if its JSON does not parse, the exception leaves the
        // method and later candidates are not tried. The lock is taken only after the read, so
        // slow disk work does not block other voices.
        VoiceEmbeddingPayload payload { candidate, Json::parse(platform::readFile(candidate)) };
        std::lock_guard lock(caches.lock);
        caches.payloads[voice] = payload;
        return payload;
    }
    std::vector<std::string> paths;
    paths.reserve(candidates.size());
    for (const auto& candidate : candidates)
        paths.push_back(candidate.string());
    throw TTSError::modelNotFound(
        fmt::format("Voice embedding unavailable for {}; checked paths: {}", voice, fmt::join(paths, ", ")));
}

// Tries the accepted forms from the most to the least specific: a bare array, the "embedding"
// member, a member named after the voice, a table keyed by id count, then whichever member is a
// numeric array. A member that is present but unusable falls through to the next form.
std::optional<std::vector<float>> KokoroSynthesizer::parseVoiceEmbeddingVector(
    const nlohmann::json& json, const std::string& voiceID, std::int64_t phonemeCount)
{
    if (auto vector = parseArray(json))
        return vector;
    if (!json.is_object())
        return std::nullopt;
    if (auto member = json.find("embedding"); member != json.end()) {
        if (auto vector = parseArray(*member))
            return vector;
    }
    if (auto member = json.find(voiceID); member != json.end()) {
        if (auto vector = parseArray(*member))
            return vector;
    }
    if (auto vector = byPhonemeCount(json, phonemeCount))
        return vector;
    // Also reached when each numeric key is above the count. Members come in name order, so with
    // keys "20" and "100" and a count of 5 the vector of "100" is returned, since "100" sorts
    // before "20" as text.
    for (const auto& [name, value] : json.items()) {
        if (auto vector = parseArray(value))
            return vector;
    }
    return std::nullopt;
}

KokoroSynthesizer::VoiceEmbeddingData KokoroSynthesizer::fetchVoiceEmbeddingData(
    const std::string& voice, std::int64_t phonemeCount, int expectedDimension)
{
    const fs::path voicesDir
        = TtsModels::getCacheDirectory() / TtsConstants::defaultModelsSubdirectory / "kokoro" / "voices";
    platform::createDirectories(voicesDir);
    const fs::path cwd = fs::current_path();
    const std::string fallback(TtsConstants::recommendedVoice);
    std::vector<std::string> attempted { voice };
    std::string current = voice;
    Attempt attempt = tryVoice(current, phonemeCount, cwd, voicesDir);
    // The fallback is skipped when it was the voice asked for, as the same search would fail
    // again. The second attempt replaces the first, so the error below lists both voices but only
    // the fallback's path.
    if (!attempt.vector && voice != fallback) {
        logger().warning("Voice embedding for " + voice + " not found; falling back to " + fallback);
        attempted.push_back(fallback);
        current = fallback;
        attempt = tryVoice(current, phonemeCount, cwd, voicesDir);
    }
    if (!attempt.vector)
        throw TTSError::modelNotFound(fmt::format(
            "Voice embedding unavailable for {}; checked {}", fmt::join(attempted, ", "), attempt.reportPath.string()));
    auto& vector = *attempt.vector;
    // A vector of the wrong width ends in an error at once; the fallback voice is only for a voice
    // that gave no vector.
    if (static_cast<int>(vector.size()) != expectedDimension)
        throw TTSError::modelNotFound(fmt::format("Voice embedding for {} has unexpected length (expected {}, got {})",
            current, expectedDimension, vector.size()));
    const float norm = l2Norm(vector);
    const std::string line = fmt::format("{} voice embedding: {}, dim={}, l2norm={:.3f}",
        attempt.readFromDisk ? "Loaded" : "Reusing cached", current, expectedDimension, norm);
    if (attempt.readFromDisk)
        logger().info(line);
    else
        logger().debug(line);
    // Returns the voice really used, which differs from the requested one after a fallback. The
    // norm had to be computed before the vector is moved out.
    return { current, std::move(vector), norm };
}

// One fetch per distinct id count: chunks of 40, 40 and 75 ids give two entries, keyed 40 and 75.
// No chunks give an empty map.
std::map<int, KokoroSynthesizer::VoiceEmbeddingData> KokoroSynthesizer::prepareVoiceEmbeddingCache(
    const std::string& voice, const std::vector<ChunkEntry>& entries, int embeddingDimension)
{
    std::map<int, VoiceEmbeddingData> result;
    for (const auto& entry : entries) {
        const auto count = static_cast<int>(entry.inputIds.size());
        if (!result.contains(count))
            result.emplace(count, fetchVoiceEmbeddingData(voice, count, embeddingDimension));
    }
    return result;
}

platform::MultiArray KokoroSynthesizer::loadVoiceEmbedding(const std::string& voice, int phonemeCount)
{
    // Needs a model cache bound to this thread and throws without one, before any file is touched.
    const int dimension = boundModelCache().referenceEmbeddingDimension();
    const auto data = fetchVoiceEmbeddingData(voice, phonemeCount, dimension);
    // One row as wide as the vector, whose length the fetch has already matched to the model's
    // dimension, so the copy below fills it exactly.
    auto array = platform::MultiArray::zeros(
        platform::ArrayDataType::float32, { 1, static_cast<std::int64_t>(data.vector.size()) });
    std::copy(data.vector.begin(), data.vector.end(), array.pointer<float>());
    return array;
}

} // namespace orvanta
