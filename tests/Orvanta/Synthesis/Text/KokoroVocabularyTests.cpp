/*
 * Loads the vocabulary from a temporary cache folder and, when the file is missing there, from a
 * local server that stands in for the model registry. The tests cover how numbers are read, which
 * error each kind of damage gives, and what is kept between calls: a loaded map stays in the
 * object, a failure does not. A test therefore makes a new object when it wants the file read
 * again after a success.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/KokoroVocabulary.h"
#include "Platform/Base/Files.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using orvanta::KokoroVocabulary;
using orvanta::TTSError;

class KokoroVocabularyTest : public ::testing::Test {
protected:
    // Set before a test creates its vocabulary, so that downloads go to the local server and not
    // to the network.
    KokoroVocabularyTest() { environment.set("REGISTRY_URL", server.baseURL()); }

    KokoroVocabulary vocabulary()
    {
        // The folder is passed as a function that refers to the fixture, so the object must not
        // outlive the test.
        return KokoroVocabulary([this] { return cache.path(); }, std::make_shared<platform::URLSession>());
    }

    fs::path file() const { return cache / "Models" / "kokoro" / "vocab_index.json"; }

    void writeFile(std::string_view bytes) const
    {
        fs::create_directories(file().parent_path());
        // Written in one step, so a reader finds either the old contents or the new ones.
        platform::writeFileAtomically(file(), bytes);
    }

    // The description is a std::string so that what() is compared by its text. With two plain char
    // pointers EXPECT_EQ would compare addresses.
    static void expectFailure(KokoroVocabulary& vocabulary, TTSError::Kind kind, const std::string& description)
    {
        try {
            vocabulary.getVocabulary();
            ADD_FAILURE() << "the vocabulary loaded";
        } catch (const TTSError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_EQ(error.what(), description);
        }
    }

    testing_support::TemporaryDirectory cache;
    // Must stand before the server, which takes this path when it is constructed. Destruction runs
    // the other way, so the server is gone before its folder.
    testing_support::TemporaryDirectory served;
    testing_support::LoopbackHubServer server { served.path() };
    testing_support::ScopedEnvironment environment;
};

TEST_F(KokoroVocabularyTest, ReadsIntegerAndGenericMaps)
{
    // One value that is not an integer sends the whole map down the generic path. There fractions
    // are cut towards zero, 1.9 to 1 and -2.5 to -2, and strings and numbers beyond the int range,
    // such as 4294967296, lose their entry without failing the load.
    const struct {
        const char* file;
        KokoroVocabulary::Vocabulary expected;
        const char* logged;
    } cases[] = {
        { R"({"vocab": {"a": 1, "b": 2}, "other": 3})", { { "a", 1 }, { "b", 2 } },
            "Loaded 2 vocabulary entries from integer map" },
        { R"({"vocab": {"a": 1.9, "b": "x", "c": -2.5}})", { { "a", 1 }, { "c", -2 } },
            "Loaded 2 vocabulary entries from generic map" },
        { R"({"vocab": {"a": 4294967296, "b": 3, "c": 1e300}})", { { "b", 3 } },
            "Loaded 1 vocabulary entries from generic map" },
        { R"({"vocab": {}})", {}, "Loaded 0 vocabulary entries from integer map" },
    };
    for (const auto& [contents, expected, logged] : cases) {
        SCOPED_TRACE(contents);
        writeFile(contents);
        testing_support::LogRecorder log;
        // A new object for each case, since one that has loaded would return its first map again.
        auto loaded = vocabulary();
        EXPECT_EQ(*loaded.getVocabulary(), expected);
        EXPECT_TRUE(log.contains(logged));
    }
}

TEST_F(KokoroVocabularyTest, DamagedFilesGiveClearErrorsAndAreReadAgainNextTime)
{
    const std::pair<const char*, const char*> cases[] = {
        { R"({"vocab": [1, 2]})", "Processing failed: Missing 'vocab' key in Kokoro vocabulary" },
        { R"({"symbols": {}})", "Processing failed: Missing 'vocab' key in Kokoro vocabulary" },
        { "[1, 2]", "Processing failed: Unexpected Kokoro vocabulary format" },
        { "{\"vocab\": {\"a\": ", "Processing failed: Unexpected Kokoro vocabulary format" },
        { "", "Processing failed: Unexpected Kokoro vocabulary format" },
    };
    // The same object meets all the damaged files in turn and then a good one, which shows that a
    // failure is not remembered.
    auto loaded = vocabulary();
    for (const auto& [contents, description] : cases) {
        SCOPED_TRACE(contents);
        writeFile(contents);
        expectFailure(loaded, TTSError::Kind::processingFailed, description);
    }
    writeFile(R"({"vocab": {"a": 1}})");
    EXPECT_EQ(loaded.getVocabulary()->size(), 1u);

    fs::remove(file());
    // A folder in the file's place exists but cannot be read, which leads to the read error and
    // not to a download.
    fs::create_directories(file());
    auto unreadable = vocabulary();
    try {
        unreadable.getVocabulary();
        ADD_FAILURE() << "a folder was read as the vocabulary";
    } catch (const TTSError& error) {
        // Compares just the start, because the rest depends on the system's own message.
        EXPECT_TRUE(std::string(error.what()).starts_with("Processing failed: Failed to read Kokoro vocabulary: "))
            << error.what();
    }
}

TEST_F(KokoroVocabularyTest, FetchesAMissingFileOnceAndKeepsWhatItLoaded)
{
    server.putFile("Quenlith/kokoro-82m-coreml/vocab_index.json", R"({"vocab": {"a": 5, "b": 7}})");
    auto loaded = vocabulary();
    testing_support::LogRecorder log;
    EXPECT_EQ(loaded.getVocabulary()->at("b"), 7);
    EXPECT_TRUE(log.contains("Vocabulary file not found in cache, downloading..."));
    EXPECT_TRUE(fs::exists(file()));
    // With the file gone, the next call can succeed without a second request only if the map is
    // held in memory. The request count confirms it.
    fs::remove(file());
    EXPECT_EQ(loaded.getVocabulary()->size(), 2u);
    EXPECT_EQ(server.requestCount("vocab_index.json"), 1u);
}

TEST_F(KokoroVocabularyTest, AFailedFetchSaysWhatIsMissing)
{
    auto loaded = vocabulary();
    // Nothing has been put on the server yet, so it answers 404.
    expectFailure(loaded, TTSError::Kind::downloadFailed,
        "Download failed: Failed to obtain Kokoro vocabulary: Unexpected response (status 404) while downloading "
        "vocab_index.json");
    // A failed download must not leave a file behind, or the next call would read that instead of
    // fetching again.
    EXPECT_FALSE(fs::exists(file()));
    server.putFile("Quenlith/kokoro-82m-coreml/vocab_index.json", R"({"vocab": {"a": 5}})");
    EXPECT_EQ(loaded.getVocabulary()->size(), 1u);
}

} // namespace
