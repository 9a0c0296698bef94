// Fetches the synthesiser's small files from the model repository into the
// synthesis cache when they are missing: the pronunciation lexicon and one
// JSON file per voice. A file that exists is never fetched again; a fetched
// body that is not JSON is refused and leaves no file behind.
//
// Thread safety: no shared state; files are written atomically, so two calls
// that fetch the same file at once leave one whole copy.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta::TtsResourceDownloader {

// The cache's "Models/kokoro/" + name. Throws TTSError modelNotFound
// "Failed to download NAME: ..." when it cannot be fetched.
std::filesystem::path ensureLexiconFile(std::string_view name, const std::stop_token& stop = {});

// The body of the repository's "voices/VOICE.json". Throws TTSError
// modelNotFound "Voice embedding JSON unavailable for VOICE: ...".
std::string downloadVoiceEmbedding(std::string_view voice, const std::stop_token& stop = {});

// Makes sure the cache's "Models/kokoro/voices/VOICE.json" exists.
void ensureVoiceEmbedding(std::string_view voice, const std::stop_token& stop = {});

// A voice name is one plain file-name component: not empty, no separator,
// not "." or "..", no NUL.
bool isValidVoiceName(std::string_view voice);

const AppLogger& logger();

} // namespace orvanta::TtsResourceDownloader
