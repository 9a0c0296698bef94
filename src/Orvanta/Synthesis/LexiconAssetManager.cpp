/*
 * Passes the fixed lexicon file name and the caller's stop token to the downloader; a standard
 * exception thrown there ends as one logged warning and a normal return.
 */
#include "Orvanta/Synthesis/LexiconAssetManager.h"

#include <exception>

#include "Orvanta/Synthesis/TtsResourceDownloader.h"

namespace orvanta {

LexiconAssetManager::LexiconAssetManager()
    : m_logger("com.orvanta.tts", "LexiconAssetManager")
{
}

void LexiconAssetManager::ensureLexiconCache(const std::stop_token& stop) const
{
    try {
        TtsResourceDownloader::ensureLexiconFile(lexiconFileName, stop);
    } catch (const std::exception& failure) {
        m_logger.warning(std::string("Failed to download lexicon cache: ") + failure.what());
    }
}

} // namespace orvanta
