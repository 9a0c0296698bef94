// Makes sure the pronunciation lexicon file is in the synthesis cache before
// a synthesis, turning any failure into a warning so that synthesis goes on
// with espeak-ng alone. A manager owns one and hands it to its syntheses.
#pragma once

#include <stop_token>

#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {

class LexiconAssetManager {
public:
    static constexpr const char* lexiconFileName = "us_lexicon_cache.json";

    LexiconAssetManager();

    // Never throws.
    void ensureCoreAssets(const std::stop_token& stop = {}) const { ensureLexiconCache(stop); }
    void ensureLexiconCache(const std::stop_token& stop = {}) const;

private:
    AppLogger m_logger;
};

} // namespace orvanta
