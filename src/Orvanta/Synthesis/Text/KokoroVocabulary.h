// The map from phoneme symbol to model token id. Read from "vocab_index.json"
// in the synthesis folder of the cache, fetched from the model repository the
// first time it is missing, and kept for the life of the process. Loads run
// one at a time under the object's lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>

#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Base/URLSession.h"

namespace orvanta {

class KokoroVocabulary {
public:
    using Vocabulary = std::unordered_map<std::string, int32_t>;
    // The synthesis cache root, made when missing; may throw.
    using CacheDirectory = std::function<std::filesystem::path()>;

    // Over the synthesis cache and the package's download session.
    static KokoroVocabulary& shared();

    KokoroVocabulary(CacheDirectory cacheDirectory, std::shared_ptr<platform::URLSession> session);

    // The whole map, loading it first when it is not loaded yet; the snapshot
    // never changes. Throws TTSError (processingFailed for an unreadable or
    // malformed file, downloadFailed when it cannot be fetched) and the
    // errors of the cache folder and the repository address.
    std::shared_ptr<const Vocabulary> getVocabulary(const std::stop_token& stop = {});

private:
    void loadVocabulary(const std::stop_token& stop);
    void downloadVocabularyFile(const std::filesystem::path& cache, const std::stop_token& stop);

    AppLogger m_logger;
    CacheDirectory m_cacheDirectory;
    std::shared_ptr<platform::URLSession> m_session;
    std::mutex m_mutex;
    std::shared_ptr<const Vocabulary> m_vocabulary;
    bool m_isLoaded = false;
};

} // namespace orvanta
