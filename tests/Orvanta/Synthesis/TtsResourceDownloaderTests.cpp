/*
 * Checks how voice and lexicon files are fetched into a private cache, with a loopback server in
 * the place of the real hub. A test first gives the server files or answers, then calls the
 * downloader and looks at the cached file, the error and the number of requests. Those counts show
 * whether a call used the cache or the network.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/LexiconAssetManager.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/TtsResourceDownloader.h"
#include "Support/LogRecorder.h"
#include "Support/LoopbackHubServer.h"
#include "SynthesisTestSupport.h"

namespace {

namespace Downloader = orvanta::TtsResourceDownloader;
const std::string repository = "Quenlith/kokoro-82m-coreml";

class TtsResourceDownloaderTest : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so the server already has its
    // address, and no test can call the downloader before the variable is set.
    TtsResourceDownloaderTest() { cache.environment.set("REGISTRY_URL", server.baseURL()); }

    std::filesystem::path voiceFile(const std::string& voice) const
    {
        return cache.kokoro() / "voices" / (voice + ".json");
    }

    testing_support::PrivateCache cache;
    testing_support::TemporaryDirectory served;
    // Declared after the folder it serves: it needs the path when built, and it is destroyed
    // before the folder.
    testing_support::LoopbackHubServer server { served.path() };
};

TEST_F(TtsResourceDownloaderTest, AVoiceIsFetchedOnceAndKept)
{
    server.putFile(repository + "/voices/bf_emma.json", R"({"embedding": [1, 2]})");
    Downloader::ensureVoiceEmbedding("bf_emma");
    Downloader::ensureVoiceEmbedding("bf_emma");
    EXPECT_EQ(platform::readFile(voiceFile("bf_emma")), R"({"embedding": [1, 2]})");
    // One request for two calls: the second finds the file in the cache.
    EXPECT_EQ(server.requestCount("voices/bf_emma.json"), 1u);
}

TEST_F(TtsResourceDownloaderTest, AFailedFetchLeavesNoFile)
{
    struct Case {
        const char* name;
        testing_support::LoopbackHubServer::Answer answer;
        const char* message;
    };
    // The second row is a page sent with status 200. Without the JSON check it would be stored as
    // the voice and kept for later calls.
    const Case cases[] = {
        { "not found", { .status = 404, .body = "missing" },
            "Voice embedding JSON unavailable for am_case: Unexpected response (status 404) while downloading "
            "am_case voice embedding JSON" },
        { "a success that is not JSON", { .status = 200, .body = "<html>sign in</html>" },
            "Voice embedding JSON unavailable for am_case: the answer for am_case voice embedding JSON is not JSON" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("/" + repository + "/resolve/main/voices/am_case.json", c.answer);
        try {
            Downloader::ensureVoiceEmbedding("am_case");
            FAIL() << "the fetch must fail";
        } catch (const orvanta::TTSError& error) {
            EXPECT_EQ(error.kind(), orvanta::TTSError::Kind::modelNotFound);
            EXPECT_EQ(error.payload(), c.message);
        }
        // This also protects the next row: a file left behind would satisfy its call without a
        // request.
        EXPECT_FALSE(std::filesystem::exists(voiceFile("am_case")));
    }
}

TEST_F(TtsResourceDownloaderTest, AVoiceNameWithAPathIsRefusedBeforeAnyRequest)
{
    // The names climb out of the folder, contain a separator, are only "..", or are empty. Both
    // entry points must refuse them, as either can be called directly.
    for (const char* voice : { "../../escape", "voices/af_heart", "..", "" }) {
        SCOPED_TRACE(voice);
        EXPECT_THROW(Downloader::ensureVoiceEmbedding(voice), orvanta::TTSError);
        EXPECT_THROW(Downloader::downloadVoiceEmbedding(voice), orvanta::TTSError);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TtsResourceDownloaderTest, TheLexiconStepOnlyWarnsWhenItCannotFetch)
{
    testing_support::LogRecorder log;
    server.answer("/" + repository + "/resolve/main/us_lexicon_cache.json", { .status = 200, .body = "not json" });
    // ensureCoreAssets turns the failed fetch into a log message, so a missing lexicon does not
    // stop its caller at this step.
    EXPECT_NO_THROW(orvanta::LexiconAssetManager().ensureCoreAssets());
    EXPECT_TRUE(log.contains("Failed to download lexicon cache: "));
    EXPECT_FALSE(std::filesystem::exists(cache.kokoro() / "us_lexicon_cache.json"));

    // This answer lacks the case-sensitive words but is still stored: the download asks for JSON,
    // not for a complete lexicon.
    server.answer(
        "/" + repository + "/resolve/main/us_lexicon_cache.json", { .status = 200, .body = R"({"lower": {}})" });
    EXPECT_EQ(Downloader::ensureLexiconFile("us_lexicon_cache.json"), cache.kokoro() / "us_lexicon_cache.json");
    Downloader::ensureLexiconFile("us_lexicon_cache.json");
    // The failed step made the first request and the first ensureLexiconFile the second; the last
    // call found the file in the cache.
    EXPECT_EQ(server.requestCount("us_lexicon_cache.json"), 2u);
}

} // namespace
