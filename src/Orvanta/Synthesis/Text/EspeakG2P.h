// Converts one word into IPA symbols with espeak-ng, for the words that no
// pronunciation lexicon knows. The library is initialised once per process and
// holds one voice at a time; every library call is made under one lock, one
// call at a time. Its data is the installed "espeak-ng-data" folder beside the
// loaded library, which must hold "voices".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {

class EspeakG2P {
public:
    class EspeakG2PError : public std::runtime_error {
    public:
        enum class Kind {
            initializationFailed,
            voiceSelectionFailed,
            frameworkBundleMissing,
            dataBundleMissing,
            voicesDirectoryMissing,
        };

        static EspeakG2PError initializationFailed(int32_t code);
        static EspeakG2PError voiceSelectionFailed(std::string voice, int status);
        static EspeakG2PError frameworkBundleMissing() { return EspeakG2PError(Kind::frameworkBundleMissing); }
        static EspeakG2PError dataBundleMissing() { return EspeakG2PError(Kind::dataBundleMissing); }
        static EspeakG2PError voicesDirectoryMissing() { return EspeakG2PError(Kind::voicesDirectoryMissing); }

        Kind kind() const { return m_kind; }
        int32_t code() const { return m_code; }
        const std::string& voice() const { return m_voice; }

    private:
        explicit EspeakG2PError(Kind kind, int32_t code = 0, std::string voice = {});

        Kind m_kind;
        int32_t m_code;
        std::string m_voice;
    };

    // The library's entry points, replaceable so that tests can count calls.
    struct Library {
        std::function<int(const char* dataPath)> initialize;
        std::function<int(const char* voice)> setVoiceByName;
        std::function<const char*(const char* word)> textToPhonemes;
        std::function<void()> terminate;
        // The folder of the loaded library, when it can be found.
        std::function<std::optional<std::filesystem::path>()> libraryFolder;

        static Library real();
    };

    static EspeakG2P& shared();

    explicit EspeakG2P(Library library);
    ~EspeakG2P();
    EspeakG2P(const EspeakG2P&) = delete;
    EspeakG2P& operator=(const EspeakG2P&) = delete;

    // The word's IPA: one string per scalar when espeak-ng gives one piece,
    // else its white-space separated pieces. Only what the library can read of
    // the word reaches it, one run of a script at a time (EspeakInput), and
    // the runs' readings are joined. Nothing when espeak-ng gives no phonemes. Throws EspeakG2PError when the data is missing, the library
    // cannot start or the voice cannot be selected.
    std::optional<std::vector<std::string>> phonemize(std::string_view word, std::string_view espeakVoice);

    // The data folder of the real library; throws the three missing-file
    // errors. Makes no library call.
    static std::filesystem::path ensureResourcesAvailable();
    // The same checks on the folder of a library.
    static std::filesystem::path dataFolder(const std::optional<std::filesystem::path>& libraryFolder);

private:
    void initializeIfNeeded(const std::string& voice);

    AppLogger m_logger;
    Library m_library;
    std::mutex m_mutex;
    bool m_initialized = false;
    std::string m_currentVoice;
};

} // namespace orvanta
