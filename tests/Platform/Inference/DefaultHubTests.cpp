/*
 * Sends requests through a URLSession whose interceptor is a DefaultHub, and checks the listings,
 * generated manifests, converted files and upstream files that come back. The hub looks a path up
 * in its table of published models and fetches what it needs from an upstream base address, in
 * most tests a loopback server filled with putFile. Sizes and digests in the fixture's table come
 * from the original bytes, so changing a file on the server afterwards makes it disagree with the
 * table. Later tests use the standard table, with published files from disk or with the real hub.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/Files.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"
#include "Platform/Inference/DefaultHub.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace {

using Json = nlohmann::json;
using platform::DefaultHub;
using platform::URLError;
using Conversion = platform::ConvertedFile::Conversion;

// The .invalid domain is reserved and never resolves, so a request that the interceptor did not
// take would fail instead of reaching a real host.
constexpr std::string_view origin = "https://hub.invalid";
const std::string repository = "Quenlith/test-coreml";

// Holds an upstream server, a hub over it and a session that asks the hub. The order of the
// members matters: table() reads graph and tokens, and makeHub() reads the server's base address,
// both while hub is being initialised, so those members have to come before it, and session comes
// after the hub it is given.
class DefaultHubTest : public ::testing::Test {
protected:
    DefaultHubTest()
    {
        // This body runs after the members are built, so the hub exists before its upstream files
        // do; it needs them only when a request arrives.
        upstream.putFile("up/model/graph.onnx", graph);
        upstream.putFile("up/model/tokens.txt", tokens);
    }

    // Describes a file by the size and, if pinned, the SHA-256 of the bytes passed in, whatever
    // the server holds. Without pinning, no digest is recorded and the size is what remains to
    // compare.
    platform::UpstreamFile upstreamFile(std::string path, const std::string& bytes, bool pinned = true) const
    {
        return { platform::UpstreamFile::Kind::model, "up/model", "rev1", std::move(path), bytes.size(),
            pinned ? std::optional(platform::Sha256::of(bytes)) : std::nullopt };
    }

    platform::PublishedModels table() const
    {
        // One repository with each kind of source: generated manifests, an upstream file and
        // converted files. The voice and the two lexicon sources are never put on the server,
        // which lets tests see what a missing source leads to. The voice's size of 522240 bytes is
        // 510 rows of 256 four-byte floats.
        return platform::PublishedModels({ { repository,
            {
                { "Encoder.mlmodelc/coremldata.bin", platform::GeneratedManifest { "parakeet-encoder", "graph.onnx" } },
                { "Encoder.mlmodelc/graph.onnx", upstreamFile("graph.onnx", graph) },
                { "Short.mlmodelc/coremldata.bin",
                    platform::GeneratedManifest { "kokoro", "../Encoder.mlmodelc/graph.onnx", 124 } },
                { "vocab.json",
                    platform::ConvertedFile {
                        Conversion::parakeetVocabulary, { upstreamFile("tokens.txt", tokens) } } },
                { "voices/missing.json",
                    platform::ConvertedFile { Conversion::kokoroVoice,
                        { upstreamFile("voices/missing.bin", std::string(522240, 'v'), false) } } },
                { "lexicon.json",
                    platform::ConvertedFile { Conversion::pronunciationLexicon,
                        { upstreamFile("gold.json", "{}"), upstreamFile("silver.json", "{}") } } },
            } } });
    }

    // The hub fetches through a session of its own that is given no interceptor, so its upstream
    // requests do not come back to it. An empty isActive sets no condition.
    std::shared_ptr<DefaultHub> makeHub(platform::PublishedModels models, std::function<bool()> isActive = {})
    {
        return std::make_shared<DefaultHub>(DefaultHub::Configuration { std::move(models), std::string(origin),
            upstream.baseURL(), std::make_shared<platform::URLSession>(), std::move(isActive) });
    }

    // An HTTP error such as 404 comes back as a status code, while a transfer that breaks its
    // published size or digest throws URLError.
    platform::DataResult get(const std::string& path) { return session.data({ .url = std::string(origin) + path }); }

    // At 300 KB the graph leaves 200 KB to fetch after the 100 KB prefix that the resume test
    // writes.
    std::string graph = std::string(300 * 1024, 'g');
    std::string tokens = "<unk> 0\n<blk> 1\n";
    testing_support::TemporaryDirectory upstreamFolder;
    testing_support::LoopbackHubServer upstream { upstreamFolder.path() };
    std::shared_ptr<DefaultHub> hub = makeHub(table());
    platform::URLSession session { { .proxy = {}, .interceptor = hub } };
};

TEST_F(DefaultHubTest, ListsFoldersAndFilesWithSizesAndDigests)
{
    const auto root = get("/api/models/" + repository + "/tree/main");
    ASSERT_EQ(root.response.statusCode, 200);
    const auto entries = Json::parse(root.body);
    std::vector<std::string> paths;
    for (const auto& entry : entries)
        paths.push_back(entry["type"].get<std::string>() + " " + entry["path"].get<std::string>());
    // The six table entries give five lines, because the two files under Encoder.mlmodelc collapse
    // into one directory. The order is that of first appearance in the table.
    EXPECT_EQ(paths,
        (std::vector<std::string> { "directory Encoder.mlmodelc", "directory Short.mlmodelc", "file vocab.json",
            "directory voices", "file lexicon.json" }));
    // The listed size has to be that of the converted JSON the client will receive, not the 16
    // bytes of tokens.txt it is made from.
    EXPECT_EQ(entries[2]["size"], get("/" + repository + "/resolve/main/vocab.json").body.size());

    const auto encoder = Json::parse(get("/api/models/" + repository + "/tree/main/Encoder.mlmodelc").body);
    ASSERT_EQ(encoder.size(), 2u);
    EXPECT_EQ(encoder[1]["path"], "Encoder.mlmodelc/graph.onnx");
    EXPECT_EQ(encoder[1]["lfs"]["size"], graph.size());
    EXPECT_EQ(encoder[1]["lfs"]["sha256"], platform::Sha256::of(graph));

    // A folder that is not in the table and repositories that are not published all answer 404,
    // for listings and for files alike.
    EXPECT_EQ(get("/api/models/" + repository + "/tree/main/Nothing.mlmodelc").response.statusCode, 404);
    EXPECT_EQ(get("/api/models/Quenlith/silero-vad-coreml/tree/main").response.statusCode, 404);
    EXPECT_EQ(get("/Quenlith/speaker-diarization-coreml/resolve/main/a.json").response.statusCode, 404);
}

TEST_F(DefaultHubTest, ServesManifestsConversionsAndCheckedUpstreamFiles)
{
    const auto manifest = Json::parse(get("/" + repository + "/resolve/main/Short.mlmodelc/coremldata.bin").body);
    // Objects compare by content, so the order of keys in the manifest does not matter. The 124 of
    // the table entry appears as max_input_ids.
    EXPECT_EQ(manifest,
        (Json { { "format", "tessivar-model" }, { "version", 1 }, { "adapter", "kokoro" },
            { "graph", "../Encoder.mlmodelc/graph.onnx" }, { "max_input_ids", 124 } }));
    EXPECT_EQ(Json::parse(get("/" + repository + "/resolve/main/vocab.json").body),
        (Json { { "0", "<unk>" }, { "1", "<blk>" } }));
    EXPECT_EQ(get("/" + repository + "/resolve/main/Encoder.mlmodelc/graph.onnx").body, graph);
    // The file is asked for under its upstream repository and revision, and once only. The
    // publisher's own name never appears in an upstream request.
    EXPECT_EQ(upstream.exactRequestCount("/up/model/resolve/rev1/graph.onnx"), 1u);
    EXPECT_EQ(upstream.requestCount("Quenlith"), 0u);
    // The source of this voice is not on the server, and the upstream's absence reaches the caller
    // as a 404 instead of an exception.
    EXPECT_EQ(get("/" + repository + "/resolve/main/voices/missing.json").response.statusCode, 404);
}

TEST_F(DefaultHubTest, UpstreamFileThatDoesNotMatchFailsAfterItsLastByte)
{
    // The replacement has the same length, so its size agrees with the table and only the digest
    // can reveal the change, once all bytes have been read.
    upstream.putFile("up/model/graph.onnx", std::string(graph.size(), 'x'));
    testing_support::TemporaryDirectory folder;
    try {
        session.download(
            { .url = std::string(origin) + "/" + repository + "/resolve/main/Encoder.mlmodelc/graph.onnx" },
            folder / "graph.onnx");
        ADD_FAILURE() << "a file with another digest was accepted";
    } catch (const URLError& error) {
        EXPECT_EQ(error.kind(), URLError::Kind::badServerResponse);
        EXPECT_NE(std::string(error.what()).find("SHA-256"), std::string::npos) << error.what();
    }
    // Four extra bytes break the published size as well.
    upstream.putFile("up/model/graph.onnx", graph + "more");
    EXPECT_THROW(get("/" + repository + "/resolve/main/Encoder.mlmodelc/graph.onnx"), URLError);
}

TEST_F(DefaultHubTest, ARangeRequestGoesUpstreamAndAPartialAnswerComesBackAsOne)
{
    const std::string graphURL = std::string(origin) + "/" + repository + "/resolve/main/Encoder.mlmodelc/graph.onnx";
    const std::string upstreamPath = "/up/model/resolve/rev1/graph.onnx";
    struct Case {
        const char* name;
        bool upstreamIgnoresRanges;
        std::uint64_t resumedFrom;
    };
    // The case that turns ranges off comes last, because nothing in the loop turns them on again.
    // A resumedFrom of 0 means that the file was started over.
    const Case cases[] = {
        { "an upstream hub that honours ranges", false, 100 * 1024 },
        { "one that sends the whole file", true, 0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        if (item.upstreamIgnoresRanges)
            upstream.ignoreRanges(upstreamPath);
        testing_support::TemporaryDirectory folder;
        // The 100 KB already on disk are 102400 bytes, at offsets 0 to 102399, so the next byte
        // wanted is 102400, as the Range header below says.
        platform::writeFileAtomically(folder / "graph.onnx", graph.substr(0, 100 * 1024));

        const auto result = session.resumeDownload({ .url = graphURL }, folder / "graph.onnx");

        // The header goes upstream in both cases; what differs is the answer, 206 with the rest or
        // 200 with the whole file.
        EXPECT_EQ(upstream.requests().back().header("Range"), "bytes=102400-");
        EXPECT_EQ(result.response.statusCode, item.resumedFrom > 0 ? 206 : 200);
        EXPECT_EQ(result.resumedFrom, item.resumedFrom);
        // The digest covers the complete file, including the prefix that was on disk before this
        // download.
        EXPECT_EQ(result.sha256, platform::Sha256::of(graph));
        EXPECT_EQ(platform::readFile(folder / "graph.onnx"), graph);
    }

    // A file that has grown upstream fails as soon as it outgrows its published size.
    upstream.putFile("up/model/graph.onnx", graph + "more");
    testing_support::TemporaryDirectory folder;
    platform::writeFileAtomically(folder / "graph.onnx", graph.substr(0, 100 * 1024));
    EXPECT_THROW(session.resumeDownload({ .url = graphURL }, folder / "graph.onnx"), URLError);
}

TEST_F(DefaultHubTest, LexiconFallsBackToTheBuiltInOneWhenTheDatasetIsMissing)
{
    const auto lexicon = Json::parse(get("/" + repository + "/resolve/main/lexicon.json").body);
    // The built-in lexicon ends "the" in a schwa, while the published one checked further down has
    // "i", so this value tells which of them was served.
    EXPECT_EQ(lexicon["lower"]["the"], (Json { "ð", "ə" }));
}

TEST_F(DefaultHubTest, AnswersOnlyThePublishersAddressesOnItsOriginWhileActive)
{
    bool active = true;
    // The callback reads active by reference, so changing the variable later switches the hub
    // without building a new one.
    auto gated = makeHub(table(), [&] { return active; });
    const auto answers = [&](const std::string& url) { return gated->answers({ .url = url }); };
    // Any repository name under the publisher is taken, even one missing from the table, and a
    // query string makes no difference. Another owner is left alone.
    EXPECT_TRUE(answers(std::string(origin) + "/api/models/Quenlith/anything/tree/main"));
    EXPECT_TRUE(answers(std::string(origin) + "/Quenlith/anything/resolve/main/x?download=true"));
    EXPECT_FALSE(answers(std::string(origin) + "/csukuangfj/model/resolve/main/x"));
    // This address begins with the whole origin string but names a longer host, so comparing the
    // prefix alone would not be enough.
    EXPECT_FALSE(answers(std::string(origin) + ".evil.example/Quenlith/x/resolve/main/y"));
    EXPECT_FALSE(answers("http://elsewhere.example/Quenlith/x/resolve/main/y"));
    active = false;
    EXPECT_FALSE(answers(std::string(origin) + "/Quenlith/anything/resolve/main/x"));
}

TEST_F(DefaultHubTest, StandardTableServesEveryPublishedRepository)
{
    const auto& models = platform::PublishedModels::standard();
    for (std::string name : { "Quenlith/parakeet-tdt-0.6b-v3-coreml", "Quenlith/parakeet-tdt-0.6b-v2-coreml" }) {
        for (std::string bundle : { "Preprocessor", "Encoder", "Decoder", "JointDecision" })
            EXPECT_TRUE(models.file(name, bundle + ".mlmodelc/coremldata.bin")) << name << bundle;
        EXPECT_TRUE(models.file(name, "Encoder.mlmodelc/encoder.int8.onnx"));
        EXPECT_TRUE(models.file(name, "parakeet_vocab.json"));
    }
    const std::string kokoro = "Quenlith/kokoro-82m-coreml";
    EXPECT_TRUE(models.file(kokoro, "kokoro_21_15s.mlmodelc/model.onnx"));
    // The graph is listed under one of these two bundles and not under the other.
    EXPECT_FALSE(models.file(kokoro, "kokoro_21_5s.mlmodelc/model.onnx"));
    for (std::string path : { "vocab_index.json", "us_lexicon_cache.json", "voices/af_heart.json" })
        EXPECT_TRUE(models.file(kokoro, path)) << path;
    // These repositories are absent from the table on purpose; the listing test above expects
    // requests for them to end in 404.
    EXPECT_FALSE(models.repository("Quenlith/silero-vad-coreml"));
    EXPECT_FALSE(models.repository("Quenlith/speaker-diarization-coreml"));
}

// The voices and the lexicon that the table pins, served from the packages
// that ship them byte for byte.
TEST(DefaultHubPublishedFilesTest, ConvertsThePinnedVoiceAndLexicon)
{
    const std::filesystem::path root = TESSIVAR_TEST_FIXTURES;
    const auto voice = root / "kokoro/voices/af_heart.bin";
    const auto gold = root / "misaki/us_gold.json";
    const auto silver = root / "misaki/us_silver.json";
    // The published files are not part of every checkout, so the test is skipped when they have
    // not been fetched.
    if (!std::filesystem::exists(voice) || !std::filesystem::exists(gold))
        GTEST_SKIP() << "the published synthesis files are missing; run scripts/setup";
    testing_support::TemporaryDirectory folder;
    testing_support::LoopbackHubServer upstream(folder.path());
    const std::string voiceBytes = platform::readFile(voice);
    upstream.putFile("onnx-community/Kokoro-82M-v1.0-ONNX/voices/af_heart.bin", voiceBytes);
    upstream.putFile("datasets/hexgrad/misaki/us_gold.json", platform::readFile(gold));
    upstream.putFile("datasets/hexgrad/misaki/us_silver.json", platform::readFile(silver));
    // This hub uses the standard table with its pinned digests, so the bytes on the loopback
    // server must equal the published ones or the requests fail.
    auto hub = std::make_shared<DefaultHub>(DefaultHub::Configuration { platform::PublishedModels::standard(),
        std::string(origin), upstream.baseURL(), std::make_shared<platform::URLSession>(), {} });
    platform::URLSession session({ .proxy = {}, .interceptor = hub });
    const auto get = [&](const std::string& path) {
        return session.data({ .url = std::string(origin) + "/Quenlith/kokoro-82m-coreml/resolve/main/" + path });
    };

    const auto converted = Json::parse(get("voices/af_heart.json").body);
    ASSERT_EQ(converted.size(), 510u);
    // The file's first row is stored under key "3", so its first four bytes are the value expected
    // at index 0 there. They are copied out because a string's bytes cannot portably be read as a
    // float in place. Exact equality requires the JSON text to keep the full float.
    float first = 0;
    std::memcpy(&first, voiceBytes.data(), sizeof(first));
    EXPECT_EQ(converted["3"].size(), 256u);
    EXPECT_EQ(converted["3"][0].get<float>(), first);

    // The built-in fallback would also give a valid lexicon, so the number of words and the "i" in
    // "the" prove that the upstream files were used.
    const auto lexicon = Json::parse(get("us_lexicon_cache.json").body);
    EXPECT_GT(lexicon["lower"].size(), 100000u);
    EXPECT_EQ(lexicon["lower"]["the"], (Json { "ð", "i" }));
    EXPECT_EQ(lexicon["caseSensitive"]["I"], (Json { "ˈ", "I" }));
    EXPECT_EQ(upstream.requestCount("Quenlith"), 0u);
}

// Against the real hub, which this machine reaches; the file is small.
TEST(DefaultHubRealUpstreamTest, ServesKokoroVocabularyCheckedAgainstItsPinnedDigest)
{
    // The hub's origin is the real hub's address, so a client's ordinary URL is intercepted, and
    // the file behind it is then fetched from the base address that the environment may set. The
    // test needs network access.
    auto hub = std::make_shared<DefaultHub>(
        DefaultHub::Configuration { platform::PublishedModels::standard(), std::string(DefaultHub::defaultUpstream),
            DefaultHub::upstreamBaseFromEnvironment(), std::make_shared<platform::URLSession>(), {} });
    platform::URLSession session({ .proxy = {}, .interceptor = hub });
    const auto result
        = session.data({ .url = "https://huggingface.co/Quenlith/kokoro-82m-coreml/resolve/main/vocab_index.json" });
    ASSERT_EQ(result.response.statusCode, 200);
    const auto vocabulary = Json::parse(result.body);
    EXPECT_EQ(vocabulary["vocab"]["$"], 0);
    EXPECT_EQ(vocabulary["vocab"]["a"], 43);
}

} // namespace
