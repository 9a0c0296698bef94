/*
 * Exercises the conversion of words to phonemes against the installed eSpeak NG library, with its
 * entry points wrapped so that calls can be counted, recorded or made to fail. A conversion goes
 * through a lookup of the data folder, the start of the library, the selection of a voice and the
 * reading of the word, and the tests break that path at each of these points. The library's state
 * belongs to the whole process, which is why the wrappers count terminations without carrying them
 * out.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Orvanta/Synthesis/Text/EspeakG2P.h"
#include "Orvanta/Synthesis/Text/EspeakInput.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Support/LogRecorder.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using orvanta::EspeakG2P;
using Error = EspeakG2P::EspeakG2PError;
using Tokens = std::vector<std::string>;

// The real library, with every call counted. The library is never really
// terminated here: once terminated, it cannot be started again in the same
// process.
struct CountedLibrary {
    int initializations = 0;
    std::vector<std::string> voices;
    int terminations = 0;
    // A negative value is returned in place of starting the real library; otherwise the real call
    // decides.
    int initializeResult = 0;
    // Where the data is looked for. A test may point it elsewhere, and an empty value stands for
    // no library found.
    std::optional<fs::path> folder = EspeakG2P::Library::real().libraryFolder();

    // The functions returned refer to this object, so it must outlive the converter that uses
    // them; the tests declare it first. The table of real functions is copied into those that need
    // it, as the local one ends with this call.
    EspeakG2P::Library library()
    {
        EspeakG2P::Library real = EspeakG2P::Library::real();
        return {
            .initialize =
                [this, real](const char* path) {
                    // Counted before the outcome is known, so failed starts show up in the number
                    // too.
                    ++initializations;
                    return initializeResult < 0 ? initializeResult : real.initialize(path);
                },
            .setVoiceByName =
                [this, real](const char* voice) {
                    voices.emplace_back(voice);
                    return real.setVoiceByName(voice);
                },
            .textToPhonemes = real.textToPhonemes,
            .terminate = [this] { ++terminations; },
            .libraryFolder = [this] { return folder; },
        };
    }
};

TEST(EspeakG2PTest, ConvertsWordsWithTheInstalledLibrary)
{
    CountedLibrary counted;
    EspeakG2P converter(counted.library());
    // A word read as one piece comes back split into single symbols, with the stress mark as a
    // symbol of its own: "hello" gives six.
    const struct {
        const char* word;
        Tokens expected;
    } cases[] = {
        { "hello", { "h", "\u0259", "l", "\u02C8", "o", "\u028A" } },
        // Several pieces come back whole.
        { "mp3", { "\u02CC\u025Bmp\u02C8i\u02D0", "\u03B8\u0279\u02C8i\u02D0" } },
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(converter.phonemize(word, "en-us"), expected);
    }
    EXPECT_EQ(converter.phonemize("", "en-us"), std::nullopt);
    // Three calls need one start and one voice selection; asking again for the current voice does
    // not select it anew.
    EXPECT_EQ(counted.initializations, 1);
    EXPECT_EQ(counted.voices, Tokens { "en-us" });
}

// A change of voice costs a selection but no new start, even when it goes back to a voice used
// before.
TEST(EspeakG2PTest, SwitchesVoicesOnTheOneInitialisedLibrary)
{
    CountedLibrary counted;
    EspeakG2P converter(counted.library());
    converter.phonemize("one", "en-us");
    converter.phonemize("one", "en");
    converter.phonemize("one", "en-us");
    EXPECT_EQ(counted.initializations, 1);
    EXPECT_EQ(counted.voices, (Tokens { "en-us", "en", "en-us" }));

    try {
        converter.phonemize("one", "no-such-voice");
        ADD_FAILURE() << "an unknown voice was selected";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::voiceSelectionFailed);
        EXPECT_STREQ(error.what(), "Failed to select eSpeak NG voice no-such-voice (status code 2).");
    }
    // The previous voice stays selected: no library call but the conversion.
    converter.phonemize("one", "en-us");
    // Three selections from above and the refused one make four; the last conversion added none.
    EXPECT_EQ(counted.voices.size(), 4u);
}

TEST(EspeakG2PTest, FailuresToStartAreRetriedAndTheLookupIsMadeAgain)
{
    CountedLibrary counted;
    counted.initializeResult = -1;
    EspeakG2P converter(counted.library());
    try {
        converter.phonemize("one", "en-us");
        ADD_FAILURE() << "a failed initialisation was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::initializationFailed);
        EXPECT_STREQ(error.what(), "eSpeak NG initialization failed with status code -1.");
    }
    // The same converter now succeeds, so the failure was not remembered. The count of 2 is the
    // failed start and the good one.
    counted.initializeResult = 0;
    EXPECT_TRUE(converter.phonemize("one", "en-us"));
    EXPECT_EQ(counted.initializations, 2);

    // Here the very first voice is refused, with no earlier voice to keep. The converter then
    // terminates the library, and the next call starts it again, unlike a refusal after a working
    // voice.
    CountedLibrary badVoice;
    EspeakG2P refused(badVoice.library());
    EXPECT_THROW(refused.phonemize("one", "no-such-voice"), Error);
    EXPECT_EQ(badVoice.terminations, 1);
    EXPECT_TRUE(refused.phonemize("one", "en-us"));
    EXPECT_EQ(badVoice.initializations, 2);
}

TEST(EspeakG2PTest, MissingDataIsNamedBeforeAnyLibraryCall)
{
    testing_support::TemporaryDirectory folder;
    // The lookup fails in two steps: without a library folder there is nowhere to search, and with
    // an empty folder the data inside it is missing.
    const struct {
        const char* name;
        std::optional<fs::path> libraryFolder;
        Error::Kind kind;
        const char* description;
    } cases[] = {
        { "no library", std::nullopt, Error::Kind::frameworkBundleMissing,
            "ESpeakNG.framework is not bundled with this build." },
        { "no data", folder.path(), Error::Kind::dataBundleMissing,
            "espeak-ng-data.bundle is missing from the ESpeakNG framework resources." },
    };
    for (const auto& [name, libraryFolder, kind, description] : cases) {
        SCOPED_TRACE(name);
        try {
            EspeakG2P::dataFolder(libraryFolder);
            ADD_FAILURE() << "missing data was accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_STREQ(error.what(), description);
        }
    }

    // The data folder now exists but has no voices in it, which is the third way to fail.
    fs::create_directories(folder / "espeak-ng-data");
    CountedLibrary counted;
    counted.folder = folder.path();
    EspeakG2P converter(counted.library());
    // The second attempt must report the same error, so a failed lookup may not pass for a
    // finished one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            converter.phonemize("one", "en-us");
            ADD_FAILURE() << "a data folder without voices was accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::voicesDirectoryMissing);
            EXPECT_STREQ(error.what(), "eSpeak NG voices directory is missing inside espeak-ng-data.bundle.");
        }
    }
    // The folders are checked first, so neither attempt reached the library.
    EXPECT_EQ(counted.initializations, 0);
    EXPECT_TRUE(fs::exists(EspeakG2P::ensureResourcesAvailable() / "voices"));
}

// The library with every word it is handed recorded.
struct RecordingLibrary {
    CountedLibrary counted;
    std::vector<std::string> words;

    EspeakG2P::Library library()
    {
        EspeakG2P::Library recording = counted.library();
        // The capture copies the current function before the assignment replaces it; calling the
        // member from inside would have the function call itself.
        recording.textToPhonemes = [this, real = recording.textToPhonemes](const char* word) {
            words.emplace_back(word);
            return real(word);
        };
        return recording;
    }
};

// A word is handed over in runs of one script, and characters the library cannot read are left
// out. A Bengali letter followed by two Bengali digits becomes two calls, the letter and then
// "12", while a Devanagari digit stays with its word.
TEST(EspeakG2PTest, HandsTheLibraryOnlyWhatItCanRead)
{
    RecordingLibrary recording;
    EspeakG2P converter(recording.library());
    // A mark belonging to a script is dropped after a letter of another script, whereas an accent
    // of no script stays with the letter before it. At the start of a word there is no such
    // letter, so the accent goes.
    const struct {
        const char* name;
        const char* word;
        Tokens handed;
    } cases[] = {
        { "an English word", "don't", { "don't" } },
        { "Latin with digits and accents", "caf\u00E9s42", { "caf\u00E9s42" } },
        { "a modern Hangul syllable of Jamo", "\u1100\u1161", { "\u1100\u1161" } },
        { "an archaic vowel of Hangul Jamo", "\u1100\u1180", { "\u1100" } },
        { "archaic Jamo alone", "\u1180\u11FF", {} },
        { "a Bengali digit", "\u09E7", { "1" } },
        { "Bengali digits after a letter", "\u0995\u09E7\u09E8", { "\u0995", "12" } },
        { "Devanagari, which it reads", "\u0915\u093E\u0967", { "\u0915\u093E\u0967" } },
        { "the okina of Hawaiian", "hawai\u02BBi", { "hawaii" } },
        { "two scripts in one word", "\u0561\u0562\u0915", { "\u0561\u0562", "\u0915" } },
        { "a digit and apostrophe before a letter of another script", "6'\u0A5E", { "6'", "\u0A5E" } },
        { "a script's mark after a Latin letter", "a\u093C\u091F", { "a", "\u091F" } },
        { "a mark of no script of its own stays with its letter", "\u0915\u0301", { "\u0915\u0301" } },
        { "a mark that begins the word", "\u0301a", { "a" } },
        { "Georgian capitals", "\u10D0\u10B8", { "\u10D0" } },
    };
    for (const auto& [name, word, handed] : cases) {
        SCOPED_TRACE(name);
        // One converter and one recording serve all rows, so the words of the row before must be
        // cleared.
        recording.words.clear();
        const auto phonemes = converter.phonemize(word, "en-us");
        EXPECT_EQ(recording.words, handed);
        // With nothing readable in the word the library is not called, and there is no reading
        // rather than an empty one.
        if (handed.empty()) {
            EXPECT_EQ(phonemes, std::nullopt);
        }
    }
    // The runs' readings make one word: "\u09E7" reads as "1" does.
    EXPECT_EQ(converter.phonemize("\u09E7", "en-us"), converter.phonemize("1", "en-us"));
}

// Under valgrind (a test of its own when it is installed), the library reads
// no memory that it has freed, whatever a word holds.
TEST(EspeakG2PTest, WordsOfAnyCharactersLeaveTheLibraryWhole)
{
    EspeakG2P converter(EspeakG2P::Library::real());
    // These words mix scripts or join a letter to a mark, which the loop below, with its single
    // scalars, does not produce.
    std::vector<std::string> words { "\u0561\u0915", "\u05D0\u0531", "\u0430\u0905", "\u10D0\u2D18", "\u0D15\u0CBD",
        "\u0B95\u0BD0", "\u0A15\u0AC0", "\u0951\u0940", "6'\u0A5E", "\u1780\u10D0" };
    // Starts at 1 because the word is passed on as a C string, which a zero would end.
    for (char32_t scalar = 1; scalar < 0x3000; ++scalar) {
        if (scalar >= 0xD800 && scalar <= 0xDFFF)
            continue;
        // Takes the scalars classed as unreadable, and two whole ranges besides: from Armenian up
        // to the end of Sinhala, then Georgian to Hangul Jamo.
        if (orvanta::EspeakInput::isUnreadable(scalar) || (scalar >= 0x0530 && scalar < 0x0E00)
            || (scalar >= 0x10A0 && scalar < 0x1200)) {
            words.push_back(orvanta::TextCharacters::utf8(scalar));
            // After a Latin letter the scalar meets the change of script, a different path from
            // standing alone at the start.
            words.push_back("a" + orvanta::TextCharacters::utf8(scalar));
        }
    }
    for (const auto& word : words)
        EXPECT_NO_THROW(converter.phonemize(word, "en-us")) << word;
}

TEST(EspeakG2PTest, KeepsTheWordOutOfTheJournal)
{
    CountedLibrary counted;
    EspeakG2P::Library library = counted.library();
    // A null result stands for a word the library gives no phonemes for. It must become an empty
    // optional, not a crash or an error.
    library.textToPhonemes = [](const char*) -> const char* { return nullptr; };
    EspeakG2P converter(library);
    testing_support::LogRecorder log;
    EXPECT_EQ(converter.phonemize("secretword", "en-us"), std::nullopt);
    // The recorded message names the word, which helps when debugging, while the journal must not
    // hold it.
    EXPECT_TRUE(log.contains("espeak_TextToPhonemes returned nil for word: secretword"));
    EXPECT_FALSE(log.journalContains("secretword"));
}

} // namespace
