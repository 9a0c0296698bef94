/*
 * Turns a word into a list of IPA strings through the espeak-ng C library, which an instance
 * reaches through a table of functions, so another table can take its place. phonemize holds the
 * lock throughout, starts the library or switches its voice when needed, converts each readable
 * run and splits the joined result. The data folder is sought beside the loaded library and
 * checked before the start. The initialised flag and current voice mirror the library's own state,
 * so they change only after the matching library calls succeed.
 */
#include "Orvanta/Synthesis/Text/EspeakG2P.h"

#include <dlfcn.h>

#include <espeak-ng/speak_lib.h>
#include <fmt/format.h>

#include "Orvanta/Synthesis/Text/EspeakInput.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Platform/Base/Log.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

constexpr const char* subsystem = "com.orvanta.tts";
constexpr const char* category = "EspeakG2P";
// Bit 1: IPA in UTF-8, without ties or separators.
constexpr int ipaPhonemeMode = 2;
constexpr int automaticTextMode = 0;

const AppLogger& staticLogger()
{
    static const AppLogger logger(subsystem, category);
    return logger;
}

std::string describe(EspeakG2P::EspeakG2PError::Kind kind, int32_t code, const std::string& voice)
{
    using Kind = EspeakG2P::EspeakG2PError::Kind;
    switch (kind) {
    case Kind::initializationFailed: return fmt::format("eSpeak NG initialization failed with status code {}.", code);
    case Kind::voiceSelectionFailed:
        return fmt::format("Failed to select eSpeak NG voice {} (status code {}).", voice, code);
    case Kind::frameworkBundleMissing: return "ESpeakNG.framework is not bundled with this build.";
    case Kind::dataBundleMissing: return "espeak-ng-data.bundle is missing from the ESpeakNG framework resources.";
    case Kind::voicesDirectoryMissing: return "eSpeak NG voices directory is missing inside espeak-ng-data.bundle.";
    }
    return "eSpeak NG failed.";
}

// Asks the dynamic loader which file holds espeak_Initialize and returns its folder, with symbolic
// links resolved: a library at /opt/app/lib/libespeak-ng.so gives /opt/app/lib.
std::optional<fs::path> loadedLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&espeak_Initialize), &info) == 0 || info.dli_fname == nullptr)
        return std::nullopt;
    std::error_code error;
    const fs::path library = fs::canonical(info.dli_fname, error);
    return error ? std::nullopt : std::optional(library.parent_path());
}

// One string per scalar for a single piece, else the pieces.
std::vector<std::string> ipaPieces(std::string_view phonemes)
{
    std::vector<std::string> pieces;
    std::string piece;
    bool hasWhiteSpace = false;
    for (char32_t scalar : TextCharacters::scalars(phonemes)) {
        const std::string character = TextCharacters::utf8(scalar);
        if (TextCharacters::isWhiteSpace(character)) {
            hasWhiteSpace = true;
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // piece is gathered.
            piece.clear();
        } else {
            piece += character;
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    // White space decides, not the number of pieces: "abc" gives a, b and c, "ab cd" gives ab and
    // cd, and "abc" with a trailing space gives the one piece abc.
    if (hasWhiteSpace)
        return pieces;
    std::vector<std::string> scalars;
    for (char32_t scalar : TextCharacters::scalars(phonemes))
        scalars.push_back(TextCharacters::utf8(scalar));
    return scalars;
}

} // namespace

// The base class is initialised first, so the text is built from voice before voice is moved into
// its member.
EspeakG2P::EspeakG2PError::EspeakG2PError(Kind kind, int32_t code, std::string voice)
    : std::runtime_error(describe(kind, code, voice))
    , m_kind(kind)
    , m_code(code)
    , m_voice(std::move(voice))
{
}

EspeakG2P::EspeakG2PError EspeakG2P::EspeakG2PError::initializationFailed(int32_t code)
{
    return EspeakG2PError(Kind::initializationFailed, code);
}

EspeakG2P::EspeakG2PError EspeakG2P::EspeakG2PError::voiceSelectionFailed(std::string voice, int status)
{
    return EspeakG2PError(Kind::voiceSelectionFailed, status, std::move(voice));
}

EspeakG2P::Library EspeakG2P::Library::real()
{
    return {
        .initialize = [](const char* dataPath) { return espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, dataPath, 0); },
        .setVoiceByName = [](const char* voice) { return static_cast<int>(espeak_SetVoiceByName(voice)); },
        .textToPhonemes =
            [](const char* word) {
                // The library takes the address of a text pointer and moves that pointer on as it
                // reads, so it gets a local copy.
                const void* text = word;
                return espeak_TextToPhonemes(&text, automaticTextMode, ipaPhonemeMode);
            },
        .terminate = [] { espeak_Terminate(); },
        .libraryFolder = loadedLibraryFolder,
    };
}

EspeakG2P& EspeakG2P::shared()
{
    // Never destroyed: terminating the library at exit can wait forever on
    // its own worker, and the process gives its memory back anyway.
    static EspeakG2P* instance = new EspeakG2P(Library::real());
    return *instance;
}

EspeakG2P::EspeakG2P(Library library)
    : m_logger(subsystem, category)
    , m_library(std::move(library))
{
}

// Terminates only a library this instance has started; the shared instance is not destroyed and
// does not come here.
EspeakG2P::~EspeakG2P()
{
    std::lock_guard lock(m_mutex);
    if (m_initialized)
        m_library.terminate();
}

// Returns nothing when no run produced phonemes, and throws if the library or voice cannot be set
// up.
std::optional<std::vector<std::string>> EspeakG2P::phonemize(std::string_view word, std::string_view espeakVoice)
{
    std::lock_guard lock(m_mutex);
    initializeIfNeeded(std::string(espeakVoice));
    // One call per run of one script, leaving out what the library cannot read.
    std::string phonemes;
    for (const std::string& run : EspeakInput::readableRuns(word)) {
        const char* converted = m_library.textToPhonemes(run.c_str());
        // A run that fails is logged and skipped, and the others still count. Good results are
        // appended at once, before another call can reuse the library's buffer, and with no
        // separator between runs.
        if (converted == nullptr)
            m_logger.warning("espeak_TextToPhonemes returned nil for word: " + platform::privateText(word));
        else
            phonemes += converted;
    }
    if (phonemes.empty())
        return std::nullopt;
    return ipaPieces(phonemes);
}

// Only looks at files: it neither starts the library nor takes the lock, so it can serve as a
// check ahead of the first phonemize.
fs::path EspeakG2P::ensureResourcesAvailable()
{
    fs::path folder = dataFolder(loadedLibraryFolder());
    staticLogger().info("eSpeak NG data directory: " + folder.string());
    return folder;
}

// Checks from the outside in, library folder, data folder, then voices, so that each missing part
// has its own error. The result is the espeak-ng-data folder itself, not its parent.
fs::path EspeakG2P::dataFolder(const std::optional<fs::path>& libraryFolder)
{
    if (!libraryFolder) {
        staticLogger().error("ESpeakNG.framework not found; ensure it is embedded with the application.");
        throw EspeakG2PError::frameworkBundleMissing();
    }
    std::error_code error;
    fs::path data = *libraryFolder / "espeak-ng-data";
    if (!fs::is_directory(data, error)) {
        staticLogger().error(
            "espeak-ng-data.bundle missing from ESpeakNG.framework resources at " + libraryFolder->string());
        throw EspeakG2PError::dataBundleMissing();
    }
    const fs::path voices = data / "voices";
    if (!fs::exists(voices, error)) {
        staticLogger().error("espeak-ng-data.bundle found but voices directory missing at " + voices.string());
        throw EspeakG2PError::voicesDirectoryMissing();
    }
    return data;
}

// Must be called with the lock held, as phonemize does, since it reads and changes the flag and
// the voice.
void EspeakG2P::initializeIfNeeded(const std::string& voice)
{
    if (m_initialized) {
        if (voice == m_currentVoice)
            return;
        if (const int status = m_library.setVoiceByName(voice.c_str()); status != EE_OK) {
            m_logger.error(fmt::format("Failed to set voice to {}, error code: {}", voice, status));
            // m_currentVoice still holds the old name here, so another request for the failed
            // voice tries the switch again rather than returning early.
            throw EspeakG2PError::voiceSelectionFailed(voice, status);
        }
        m_currentVoice = voice;
        return;
    }
    const fs::path data = dataFolder(m_library.libraryFolder());
    m_logger.info("Using eSpeak NG data from framework: " + data.string());
    // On success espeak_Initialize returns the sample rate, so only a negative result is a
    // failure.
    if (const int result = m_library.initialize(data.c_str()); result < 0) {
        m_logger.error(fmt::format("eSpeak NG initialization failed (rc={})", result));
        throw EspeakG2PError::initializationFailed(result);
    }
    if (const int status = m_library.setVoiceByName(voice.c_str()); status != EE_OK) {
        m_logger.error(fmt::format("Failed to set initial voice to {}, error code: {}", voice, status));
        // The flag is still false, so the destructor would not shut the library down; it is done
        // here, and the next call starts from the beginning.
        m_library.terminate();
        throw EspeakG2PError::voiceSelectionFailed(voice, status);
    }
    m_currentVoice = voice;
    // Set last, so that an exception from any step above leaves the instance uninitialised and the
    // whole start is repeated next time.
    m_initialized = true;
}

} // namespace orvanta
