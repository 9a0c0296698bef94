// The loaded synthesis models of one manager: the active model of each
// variant, loaded on demand through the model download, with each variant's
// token capacity and, once, the width of the voice input "ref_s".
//
// Thread safety: every operation runs alone under the cache's lock, a load
// included, so overlapping requests for a missing variant download it once.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Synthesis/TtsModels.h"

namespace orvanta {

class KokoroModelCache {
public:
    using Variant = ModelNames::TTS::Variant;
    using Model = TtsModels::Model;
    // Fetches and loads exactly the given variants; may throw.
    using Downloader = std::function<TtsModels(const std::set<Variant>& variants, const std::stop_token& stop)>;

    // Downloads through TtsModels::download.
    KokoroModelCache();
    explicit KokoroModelCache(Downloader downloader);

    // Loads the variants (both when none or an empty set is given) that are
    // not active yet, downloading those never obtained.
    void loadModelsIfNeeded(
        const std::optional<std::set<Variant>>& variants = std::nullopt, const std::stop_token& stop = {});
    // The variant's model, loaded when needed. Throws TTSError modelNotFound.
    Model model(Variant variant, const std::stop_token& stop = {});
    int tokenLength(Variant variant, const std::stop_token& stop = {});
    // The width of "ref_s", loading the 15 s variant when nothing is loaded.
    int referenceEmbeddingDimension(const std::stop_token& stop = {});
    // Adopts models prepared by the caller, replacing those of their variants.
    void registerPreloadedModels(const TtsModels::ModelMap& models);

private:
    void loadLocked(const std::optional<std::set<Variant>>& variants, const std::stop_token& stop);
    Model modelLocked(Variant variant, const std::stop_token& stop);
    Model referenceModel() const;

    AppLogger m_logger;
    Downloader m_downloader;
    std::mutex m_mutex;
    std::map<Variant, Model> m_kokoroModels;
    std::map<Variant, int> m_tokenLengthCache;
    std::map<Variant, Model> m_downloadedModels;
    std::optional<int> m_referenceDimension;
};

} // namespace orvanta
