// The entry point of speech synthesis: initialised once with the Kokoro
// models (handed in, or downloaded), it turns text into a 24 kHz WAV, as
// bytes, as the full result with per-chunk details, or into a file. It keeps
// the per-instance state the pipeline needs (model cache, lexicon assets,
// default voice, the voices already fetched) and runs the pipeline with its
// model cache and lexicon assets bound.
//
// Thread safety: calls on one manager run one at a time; several managers
// may synthesise at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "Orvanta/Foundation/AppLogger.h"
#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/LexiconAssetManager.h"
#include "Orvanta/Synthesis/TtsModels.h"

namespace orvanta {

class TtSManager {
public:
    using Variant = ModelNames::TTS::Variant;
    using VoiceSet = std::set<std::string>;

    TtSManager(
        std::string_view defaultVoice, std::int64_t defaultSpeakerId, std::shared_ptr<KokoroModelCache> modelCache);
    TtSManager(std::string_view defaultVoice, std::int64_t defaultSpeakerId,
        std::shared_ptr<KokoroModelCache> modelCache, std::shared_ptr<LexiconAssetManager> lexiconAssets);

    bool isAvailable() const;

    // Registers and loads the models, fetches the lexicon and the voices
    // (the default one always), and loads vocabulary and lexicon.
    void initialize(const TtsModels& models, const std::optional<VoiceSet>& preloadVoices = std::nullopt,
        const std::stop_token& stop = {});
    // Downloads both variants first.
    void initialize(const std::optional<VoiceSet>& preloadVoices = std::nullopt, const std::stop_token& stop = {});

    // A WAV file image. Throws TTSError modelNotFound "Kokoro model not
    // initialized" before initialisation, and the pipeline's errors.
    std::string synthesize(std::string_view text, const std::optional<std::string>& voice = std::nullopt,
        float voiceSpeed = 1.0f, std::int64_t speakerId = 0, std::optional<Variant> variantPreference = std::nullopt,
        const std::stop_token& stop = {});
    KokoroSynthesizer::SynthesisResult synthesizeDetailed(std::string_view text,
        const std::optional<std::string>& voice = std::nullopt, float voiceSpeed = 1.0f, std::int64_t speakerId = 0,
        std::optional<Variant> variantPreference = std::nullopt, const std::stop_token& stop = {});
    // Replaces the file at outputURL only once synthesis has succeeded; a
    // failure leaves whatever was there.
    void synthesizeToFile(std::string_view text, const std::filesystem::path& outputURL,
        const std::optional<std::string>& voice = std::nullopt, float voiceSpeed = 1.0f, std::int64_t speakerId = 0,
        std::optional<Variant> variantPreference = std::nullopt, const std::stop_token& stop = {});

    // Makes sure of the voice's embedding, then makes it the default.
    void setDefaultVoice(std::string_view voice, std::int64_t speakerId, const std::stop_token& stop = {});
    void cleanup();

    // Trimmed; blank becomes the recommended voice.
    static std::string normalizeVoice(std::string_view voice);
    std::string resolveVoice(const std::optional<std::string>& voice, std::int64_t speakerId) const;

private:
    void preloadVoiceEmbeddings(const std::optional<VoiceSet>& voices, const std::stop_token& stop);
    void ensureVoice(const std::string& voice, const std::stop_token& stop);
    KokoroSynthesizer::SynthesisResult runPipeline(std::string_view text, const std::optional<std::string>& voice,
        float voiceSpeed, std::int64_t speakerId, std::optional<Variant> variantPreference,
        const std::stop_token& stop);

    AppLogger m_logger;
    std::shared_ptr<KokoroModelCache> m_modelCache;
    std::shared_ptr<LexiconAssetManager> m_lexiconAssets;
    mutable std::recursive_mutex m_mutex;
    std::optional<TtsModels> m_ttsModels;
    bool m_isInitialized = false;
    bool m_assetsReady = false;
    std::string m_defaultVoice;
    std::int64_t m_defaultSpeakerId;
    VoiceSet m_ensuredVoices;
};

} // namespace orvanta
