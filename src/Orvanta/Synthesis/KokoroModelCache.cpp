/*
 * Serves models, token lengths and the reference width from maps that are filled on first demand.
 * A public method takes the lock and then works through loadLocked, modelLocked or referenceModel,
 * which expect it to be held. A load takes a variant through two stages: the downloader's result
 * is stored as obtained, then the variant becomes active and its token length is recorded.
 * std::mutex is not recursive, so code that holds the lock must not call a method that takes it
 * again.
 */
#include "Orvanta/Synthesis/KokoroModelCache.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Synthesis/TTSError.h"

namespace orvanta {

KokoroModelCache::KokoroModelCache()
    : KokoroModelCache([](const std::set<Variant>& variants, const std::stop_token& stop) {
        return TtsModels::download(variants, "huggingface", {}, stop);
    })
{
}

KokoroModelCache::KokoroModelCache(Downloader downloader)
    : m_logger("com.orvanta.tts", "KokoroModelCache")
    , m_downloader(std::move(downloader))
{
}

void KokoroModelCache::loadModelsIfNeeded(const std::optional<std::set<Variant>>& variants, const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    loadLocked(variants, stop);
}

// Narrows the request in steps: requested, then not active, then never obtained. With both
// variants requested, the 5 s one active and the 15 s one never obtained, missing and toFetch each
// hold only the 15 s variant. When nothing is missing it returns before any download or log line.
void KokoroModelCache::loadLocked(const std::optional<std::set<Variant>>& variants, const std::stop_token& stop)
{
    std::set<Variant> requested = variants.value_or(std::set<Variant> {});
    if (requested.empty())
        requested = { Variant::fiveSecond, Variant::fifteenSecond };
    std::set<Variant> missing;
    std::set<Variant> toFetch;
    for (Variant variant : requested) {
        if (m_kokoroModels.contains(variant))
            continue;
        missing.insert(variant);
        if (!m_downloadedModels.contains(variant))
            toFetch.insert(variant);
    }
    if (missing.empty())
        return;
    if (!toFetch.empty()) {
        // The lock stays held during the download, so other callers wait for it. If the downloader
        // throws, the maps are still as they were.
        const TtsModels downloaded = m_downloader(toFetch, stop);
        for (const auto& [variant, model] : downloaded.kokoroModels())
            m_downloadedModels[variant] = model;
    }
    // Variants become active one at a time, so a throw for the second leaves the first usable. A
    // variant that the download left out or gave as null ends in the throw.
    for (Variant variant : missing) {
        auto found = m_downloadedModels.find(variant);
        if (found == m_downloadedModels.end() || !found->second)
            throw TTSError::modelNotFound(std::string(ModelNames::TTS::fileName(variant)));
        m_kokoroModels[variant] = found->second;
        m_tokenLengthCache[variant] = TtsModels::inferTokenLength(*found->second);
        m_logger.info(fmt::format("Loaded Kokoro {} model from cache", variantLabel(variant)));
    }
    if (!m_referenceDimension) {
        if (const Model model = referenceModel())
            m_referenceDimension = TtsModels::refDim(*model);
    }
    std::vector<std::string> labels;
    for (const auto& [variant, model] : m_kokoroModels)
        labels.emplace_back(variantLabel(variant));
    std::sort(labels.begin(), labels.end());
    m_logger.info(fmt::format("Kokoro models ready: [{}]", fmt::join(labels, ", ")));
}

KokoroModelCache::Model KokoroModelCache::model(Variant variant, const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    return modelLocked(variant, stop);
}

KokoroModelCache::Model KokoroModelCache::modelLocked(Variant variant, const std::stop_token& stop)
{
    if (auto found = m_kokoroModels.find(variant); found != m_kokoroModels.end())
        return found->second;
    loadLocked(std::set<Variant> { variant }, stop);
    if (auto found = m_kokoroModels.find(variant); found != m_kokoroModels.end())
        return found->second;
    throw TTSError::modelNotFound(std::string(ModelNames::TTS::fileName(variant)));
}

int KokoroModelCache::tokenLength(Variant variant, const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_tokenLengthCache.find(variant); found != m_tokenLengthCache.end())
        return found->second;
    // Goes through modelLocked because model() would lock the mutex a second time.
    const int length = TtsModels::inferTokenLength(*modelLocked(variant, stop));
    m_tokenLengthCache[variant] = length;
    return length;
}

int KokoroModelCache::referenceEmbeddingDimension(const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    if (m_referenceDimension)
        return *m_referenceDimension;
    // An active 5 s model is enough to give the width, so the 15 s variant is loaded only when no
    // model is active.
    Model model = referenceModel();
    if (!model) {
        loadLocked(std::set<Variant> { Variant::fifteenSecond }, stop);
        model = referenceModel();
    }
    if (!model)
        throw TTSError::modelNotFound("Kokoro reference embedding model not available");
    m_referenceDimension = TtsModels::refDim(*model);
    return *m_referenceDimension;
}

void KokoroModelCache::registerPreloadedModels(const TtsModels::ModelMap& models)
{
    std::lock_guard lock(m_mutex);
    // A null entry is skipped and so does not displace an active model. The others enter both
    // maps, so a later load neither downloads nor replaces them.
    for (const auto& [variant, model] : models) {
        if (!model)
            continue;
        m_downloadedModels[variant] = model;
        m_kokoroModels[variant] = model;
        m_tokenLengthCache[variant] = TtsModels::inferTokenLength(*model);
    }
    if (!m_referenceDimension) {
        auto registered = models.find(Variant::fifteenSecond);
        Model model = registered != models.end() && registered->second ? registered->second : referenceModel();
        if (model)
            m_referenceDimension = TtsModels::refDim(*model);
    }
}

// The 15 s model, else any active one.
KokoroModelCache::Model KokoroModelCache::referenceModel() const
{
    if (auto found = m_kokoroModels.find(Variant::fifteenSecond); found != m_kokoroModels.end())
        return found->second;
    return m_kokoroModels.empty() ? nullptr : m_kokoroModels.begin()->second;
}

} // namespace orvanta
