/*
 * Turns a JSON file of symbols and numbers into an immutable map, fetching the file when it is not
 * on disk. getVocabulary takes the lock and calls loadVocabulary, which may call
 * downloadVocabularyFile before it reads, parses and publishes the map. The state is set only at
 * the very end of a load, so one that throws leaves nothing half-made and the next call starts
 * again. File and format problems are logged and rethrown as TTSError.
 */
#include "Orvanta/Synthesis/Text/KokoroVocabulary.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Orvanta/Hub/AssetDownloader.h"
#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Orvanta/Synthesis/TtsModels.h"
#include "Platform/Base/Files.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

using Json = nlohmann::json;

constexpr const char* fileName = "vocab_index.json";

// Both the existence check and the download build their path here, so the file is looked for
// exactly where it was put.
fs::path kokoroFolder(const fs::path& cache)
{
    return cache / TtsConstants::defaultModelsSubdirectory / "kokoro";
}

// Converts a JSON number to an id, or to nothing when it does not fit 32 signed bits: 3000000000
// exceeds 2147483647 and is refused, 3.9 becomes 3.
std::optional<int32_t> tokenId(const Json& value)
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // The unsigned test has to come first: is_number_integer is also true for unsigned values, and
    // reading a huge one as int64_t could wrap to a negative number that passes the range check.
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= static_cast<uint64_t>(highest)
            ? std::optional(static_cast<int32_t>(value.get<uint64_t>()))
            : std::nullopt;
    if (value.is_number_integer()) {
        const auto id = value.get<int64_t>();
        if (id >= lowest && id <= highest)
            return static_cast<int32_t>(id);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        // Fractions are dropped toward zero; what does not fit an id is skipped.
        const double id = std::trunc(value.get<double>());
        // The range check must precede the cast, since converting an out-of-range double to
        // int32_t is undefined behaviour.
        if (std::isfinite(id) && id >= static_cast<double>(lowest) && id <= static_cast<double>(highest))
            return static_cast<int32_t>(id);
    }
    return std::nullopt;
}

// Affects only the wording of the log line; readMap treats both kinds of map alike. One fractional
// or oversized value makes the answer false, and an empty object counts as an integer map.
bool isIntegerMap(const Json& vocab)
{
    for (const auto& [symbol, value] : vocab.items()) {
        if (!value.is_number_integer() || !tokenId(value))
            return false;
    }
    return true;
}

KokoroVocabulary::Vocabulary readMap(const Json& vocab)
{
    KokoroVocabulary::Vocabulary vocabulary;
    vocabulary.reserve(vocab.size());
    for (const auto& [symbol, value] : vocab.items()) {
        // An entry whose value is no usable number is left out without failing the load, so the
        // result can be smaller than the JSON object.
        if (const auto id = tokenId(value))
            vocabulary.emplace(symbol, *id);
    }
    return vocabulary;
}

} // namespace

KokoroVocabulary::KokoroVocabulary(CacheDirectory cacheDirectory, std::shared_ptr<platform::URLSession> session)
    : m_logger("com.orvanta.tts", "KokoroVocabulary")
    , m_cacheDirectory(std::move(cacheDirectory))
    , m_session(std::move(session))
{
}

// The lock is held through the download and the parse, so callers arriving meanwhile wait and then
// share the finished map instead of loading it again.
std::shared_ptr<const KokoroVocabulary::Vocabulary> KokoroVocabulary::getVocabulary(const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    if (!m_isLoaded)
        loadVocabulary(stop);
    return m_vocabulary;
}

// Call with m_mutex held; it takes no lock itself.
void KokoroVocabulary::loadVocabulary(const std::stop_token& stop)
{
    const fs::path cache = m_cacheDirectory();
    const fs::path file = kokoroFolder(cache) / fileName;
    std::error_code missing;
    // The error_code overload does not throw: a path that cannot be examined counts as missing and
    // goes to the download.
    if (!fs::exists(file, missing)) {
        m_logger.info("Vocabulary file not found in cache, downloading...");
        downloadVocabularyFile(cache, stop);
    }
    std::string bytes;
    try {
        bytes = platform::readFile(file);
    } catch (const std::exception& error) {
        m_logger.error("Failed to read vocabulary at " + file.string() + ": " + error.what());
        throw TTSError::processingFailed(std::string("Failed to read Kokoro vocabulary: ") + error.what());
    }
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value, which the next test catches.
    const Json json = Json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        m_logger.error("Unexpected vocabulary JSON structure");
        throw TTSError::processingFailed("Unexpected Kokoro vocabulary format");
    }
    const auto vocab = json.find("vocab");
    if (vocab == json.end() || !vocab->is_object()) {
        m_logger.error("Missing 'vocab' key in vocabulary JSON");
        throw TTSError::processingFailed("Missing 'vocab' key in Kokoro vocabulary");
    }
    const bool integers = isIntegerMap(*vocab);
    auto vocabulary = std::make_shared<const Vocabulary>(readMap(*vocab));
    m_logger.info("Loaded " + std::to_string(vocabulary->size()) + " vocabulary entries from "
        + (integers ? "integer map" : "generic map"));
    m_vocabulary = std::move(vocabulary);
    m_isLoaded = true;
}

void KokoroVocabulary::downloadVocabularyFile(const fs::path& cache, const std::stop_token& stop)
{
    const fs::path folder = kokoroFolder(cache);
    platform::createDirectories(folder);
    // Built outside the try block, so an error from resolving the address reaches the caller as it
    // is, not as downloadFailed.
    const AssetDownloader::Descriptor descriptor {
        .description = fileName,
        .remoteURL = ModelRegistry::resolveModel(TtsConstants::defaultRepository, fileName),
        .destinationURL = folder / fileName,
        .skipIfExists = true,
        .transferMode = AssetDownloader::DataMode { AssetDownloader::defaultDataWriter },
    };
    try {
        AssetDownloader::ensure(descriptor, *m_session, m_logger, stop);
    } catch (const std::exception& error) {
        m_logger.error(std::string("Failed to download vocabulary: ") + error.what());
        throw TTSError::downloadFailed(std::string("Failed to obtain Kokoro vocabulary: ") + error.what());
    }
}

KokoroVocabulary& KokoroVocabulary::shared()
{
    // The folder is passed as a function and asked for at each load, not when this object is made.
    static KokoroVocabulary vocabulary([] { return TtsModels::getCacheDirectory(); }, DownloadUtils::sharedSession());
    return vocabulary;
}

} // namespace orvanta
