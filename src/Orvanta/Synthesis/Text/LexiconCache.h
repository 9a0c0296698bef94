// The pronunciation lexicon in memory: read once from "us_lexicon_cache.json"
// in the synthesis folder, with every token the vocabulary lacks dropped, as
// one map of lower-case words and one of words whose case matters. Keys are
// held in normalisation form C. Operations run one at a time under its lock;
// readers get shared, unchanging maps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Synthesis/Text/PhonemeTypes.h"

namespace orvanta {

class LexiconCache {
public:
    struct Metrics {
        int64_t entryCount = 0; // words of both maps
        int64_t phonemeTokenCount = 0; // tokens of both maps
        int64_t characterCount = 0; // UTF-16 code units of every word and token
        bool operator==(const Metrics&) const = default;
    };

    struct Lexicons {
        std::shared_ptr<const PhonemeLexicon> word;
        std::shared_ptr<const PhonemeLexicon> caseSensitive;
    };

    // The synthesiser's one lexicon.
    static LexiconCache& shared();

    LexiconCache();

    // Loads the file of kokoroDirectory unless a lexicon with case-sensitive
    // words is loaded already. Throws TTSError processingFailed "Missing
    // lexicon cache (expected us_lexicon_cache.json)" when the file is missing,
    // unreadable or has no lower-case words.
    void ensureLoaded(const std::filesystem::path& kokoroDirectory, const PhonemeSet& allowedTokens);

    Metrics metrics() const;
    Lexicons lexicons() const;

private:
    bool loadFromCache(const std::filesystem::path& file, const PhonemeSet& allowedTokens);

    AppLogger m_logger;
    mutable std::mutex m_mutex;
    std::shared_ptr<const PhonemeLexicon> m_wordToPhonemes;
    std::shared_ptr<const PhonemeLexicon> m_caseSensitiveWordToPhonemes;
    bool m_isLoaded = false;
};

} // namespace orvanta
