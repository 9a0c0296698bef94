/*
 * Drives text through preprocessing, voice lookup and the Kokoro synthesizer, with the manager's
 * state guarded by one recursive mutex. A call to initialize fills that state and must succeed
 * before runPipeline, which the three synthesis calls share. Voices are fetched through
 * ensureVoice during initialisation, synthesis or a change of default, and are remembered until
 * cleanup. After cleanup, synthesis throws again until the next initialize.
 */
#include "Orvanta/Synthesis/TtSManager.h"

#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Orvanta/Synthesis/TtsResourceDownloader.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/UnicodeText.h"

namespace orvanta {

// Gives this manager a LexiconAssetManager of its own; the other constructor lets the caller share
// one.
TtSManager::TtSManager(
    std::string_view defaultVoice, std::int64_t defaultSpeakerId, std::shared_ptr<KokoroModelCache> modelCache)
    : TtSManager(defaultVoice, defaultSpeakerId, std::move(modelCache), std::make_shared<LexiconAssetManager>())
{
}

TtSManager::TtSManager(std::string_view defaultVoice, std::int64_t defaultSpeakerId,
    std::shared_ptr<KokoroModelCache> modelCache, std::shared_ptr<LexiconAssetManager> lexiconAssets)
    : m_logger("TtSManager")
    , m_modelCache(std::move(modelCache))
    , m_lexiconAssets(std::move(lexiconAssets))
    , m_defaultVoice(normalizeVoice(defaultVoice))
    , m_defaultSpeakerId(defaultSpeakerId)
{
}

std::string TtSManager::normalizeVoice(std::string_view voice)
{
    std::string trimmed = platform::trimmed(voice);
    return trimmed.empty() ? std::string(TtsConstants::recommendedVoice) : trimmed;
}

// Takes the same lock as synthesis and initialisation, so it waits for a running call to finish.
bool TtSManager::isAvailable() const
{
    std::lock_guard lock(m_mutex);
    return m_isInitialized;
}

void TtSManager::initialize(
    const TtsModels& models, const std::optional<VoiceSet>& preloadVoices, const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    m_ttsModels = models;
    m_modelCache->registerPreloadedModels(models.kokoroModels());
    // The flag is set only after ensureCoreAssets returns. If that throws, the next initialize
    // tries again; once it has succeeded, later calls skip it until cleanup.
    if (!m_assetsReady) {
        m_lexiconAssets->ensureCoreAssets(stop);
        m_assetsReady = true;
    }
    preloadVoiceEmbeddings(preloadVoices, stop);
    KokoroSynthesizer::loadSimplePhonemeDictionary(stop);
    m_modelCache->loadModelsIfNeeded(models.availableVariants(), stop);
    // Set last, so a first initialisation that throws part way leaves the manager unavailable.
    m_isInitialized = true;
    m_logger.notice("TtSManager initialized with provided models");
}

void TtSManager::initialize(const std::optional<VoiceSet>& preloadVoices, const std::stop_token& stop)
{
    // The download runs before the lock is taken, so other calls are not held up by it; the
    // overload below it locks for the rest.
    const TtsModels models = TtsModels::download(std::nullopt, "huggingface", {}, stop);
    initialize(models, preloadVoices, stop);
}

void TtSManager::preloadVoiceEmbeddings(const std::optional<VoiceSet>& voices, const std::stop_token& stop)
{
    // Without a given set, only the default voice is fetched. Names that differ just in
    // surrounding blanks become equal after normalizeVoice, and ensureVoice skips the second.
    VoiceSet work = voices.value_or(VoiceSet {});
    work.insert(m_defaultVoice);
    for (const auto& name : work)
        ensureVoice(normalizeVoice(name), stop);
}

// The caller must hold m_mutex, as m_ensuredVoices is read and changed here without locking.
void TtSManager::ensureVoice(const std::string& voice, const std::stop_token& stop)
{
    if (m_ensuredVoices.contains(voice))
        return;
    TtsResourceDownloader::ensureVoiceEmbedding(voice, stop);
    // Recorded only after the fetch returns, so a voice whose fetch threw is tried again next
    // time.
    m_ensuredVoices.insert(voice);
}

std::string TtSManager::resolveVoice(const std::optional<std::string>& voice, std::int64_t speakerId) const
{
    // A named voice wins over the speaker id; a blank one counts as not given.
    if (voice) {
        std::string trimmed = platform::trimmed(*voice);
        if (!trimmed.empty())
            return trimmed;
    }
    // runPipeline calls this while already holding the mutex, which is why the mutex has to be
    // recursive.
    std::lock_guard lock(m_mutex);
    // Checked before the mapping below, so the default id gives the default voice whatever
    // position it would map to.
    if (speakerId == m_defaultSpeakerId)
        return m_defaultVoice;
    const auto count = static_cast<std::int64_t>(TtsConstants::availableVoices.size());
    // The remainder's magnitude, safe for the most negative id.
    const std::int64_t remainder = speakerId % count;
    // C++ remainders keep the sign of the id, so it is dropped to get an index below count. With
    // ten voices, id 13 and id -13 both give index 3.
    return std::string(TtsConstants::availableVoices[static_cast<size_t>(remainder < 0 ? -remainder : remainder)]);
}

KokoroSynthesizer::SynthesisResult TtSManager::runPipeline(std::string_view text,
    const std::optional<std::string>& voice, float voiceSpeed, std::int64_t speakerId,
    std::optional<Variant> variantPreference, const std::stop_token& stop)
{
    // Held to the end of synthesis, so cleanup or a new default voice cannot come between the
    // check and the use of the state.
    std::lock_guard lock(m_mutex);
    if (!m_isInitialized)
        throw TTSError::modelNotFound("Kokoro model not initialized");
    const TtsPreprocessingResult preprocessed = TtsTextPreprocessor::preprocessDetailed(text);
    const std::string sanitized = KokoroSynthesizer::sanitizeInput(preprocessed.text);
    const std::string resolved = resolveVoice(voice, speakerId);
    // A voice that was not preloaded is fetched here, so its first synthesis may take longer.
    ensureVoice(resolved, stop);
    // Synthesis runs inside both callbacks so that it works with this manager's lexicon assets and
    // model cache. The lambdas capture locals by reference and must not outlive this call.
    return KokoroSynthesizer::withLexiconAssets(*m_lexiconAssets, [&] {
        return KokoroSynthesizer::withModelCache(*m_modelCache, [&] {
            return KokoroSynthesizer::synthesizeDetailed(
                sanitized, resolved, voiceSpeed, variantPreference, preprocessed.phoneticOverrides, stop);
        });
    });
}

std::string TtSManager::synthesize(std::string_view text, const std::optional<std::string>& voice, float voiceSpeed,
    std::int64_t speakerId, std::optional<Variant> variantPreference, const std::stop_token& stop)
{
    return runPipeline(text, voice, voiceSpeed, speakerId, variantPreference, stop).audio;
}

KokoroSynthesizer::SynthesisResult TtSManager::synthesizeDetailed(std::string_view text,
    const std::optional<std::string>& voice, float voiceSpeed, std::int64_t speakerId,
    std::optional<Variant> variantPreference, const std::stop_token& stop)
{
    return runPipeline(text, voice, voiceSpeed, speakerId, variantPreference, stop);
}

void TtSManager::synthesizeToFile(std::string_view text, const std::filesystem::path& outputURL,
    const std::optional<std::string>& voice, float voiceSpeed, std::int64_t speakerId,
    std::optional<Variant> variantPreference, const std::stop_token& stop)
{
    const auto result = runPipeline(text, voice, voiceSpeed, speakerId, variantPreference, stop);
    // runPipeline has released the mutex by now, so writing the file does not block other calls on
    // this manager.
    platform::writeFileAtomically(outputURL, result.audio);
    m_logger.notice("Saved synthesized audio to: " + outputURL.filename().string());
}

void TtSManager::setDefaultVoice(std::string_view voice, std::int64_t speakerId, const std::stop_token& stop)
{
    std::lock_guard lock(m_mutex);
    const std::string normalized = normalizeVoice(voice);
    // Fetched before either field changes: if this throws, the previous default voice and speaker
    // id both stay in force.
    ensureVoice(normalized, stop);
    m_defaultVoice = normalized;
    m_defaultSpeakerId = speakerId;
}

// Waits for a running synthesis, then resets the flags and the record of voices so that the next
// initialize goes through every step again. The default voice and speaker id are kept.
void TtSManager::cleanup()
{
    std::lock_guard lock(m_mutex);
    m_ttsModels.reset();
    m_isInitialized = false;
    m_assetsReady = false;
    m_ensuredVoices.clear();
}

} // namespace orvanta
