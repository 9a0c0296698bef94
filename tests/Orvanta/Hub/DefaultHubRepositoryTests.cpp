/*
 * Tests the download path end to end with the built-in hub standing between DownloadUtils and a
 * loopback server. A table says how each repository file comes about: generated locally, converted
 * from an upstream file, or fetched as it is. Requests to the built-in origin are answered from
 * that table, and only the upstream files reach the server. With a registry override the hub steps
 * aside and the request goes straight out.
 */
#include "HubTestFixture.h"
#include "Orvanta/Hub/ModelRegistry.h"
#include "Platform/Base/Sha256.h"
#include "Platform/Base/URLError.h"
#include "Platform/Inference/DefaultHub.h"

namespace {

namespace fs = std::filesystem;
using orvanta::Repo;
using testing_support::anyComputeUnits;
using testing_support::HubTest;

// The built-in hub over a loopback upstream that plays the public exports,
// with the recognition repository laid out as the published table lays it out.
class DefaultHubRepositoryTest : public HubTest {
protected:
    DefaultHubRepositoryTest()
    {
        // Either variable would redirect the registry, so values inherited from the shell must go
        // before anything asks for the origin.
        environment.unset("REGISTRY_URL").unset("MODEL_REGISTRY_URL");
        loadsModels = false;
        // The map's initialiser runs before the constructor body, so its files are ready to be
        // served here.
        for (const auto& [name, bytes] : upstreamFiles)
            server.putFile("export/parakeet/" + name, bytes);
        utils = orvanta::DownloadUtils(
            { .session = session(), .loadModel = [this](const auto& bundle, const auto& configuration) {
                 return loadModel(bundle, configuration);
             } });
    }

    std::shared_ptr<platform::URLSession> session()
    {
        // Two sessions are layered: the inner one fetches upstream files for the hub, the outer
        // one consults the hub first. The last argument is a function, so an override set after
        // construction still takes effect.
        auto hub = std::make_shared<platform::DefaultHub>(platform::DefaultHub::Configuration { table(),
            std::string(orvanta::ModelRegistry::builtInOrigin), server.baseURL(),
            std::make_shared<platform::URLSession>(), [] { return orvanta::ModelRegistry::usesBuiltInOrigin(); } });
        return std::make_shared<platform::URLSession>(platform::URLSession::Configuration { {}, hub });
    }

    platform::UpstreamFile upstream(const std::string& name) const
    {
        // Size and digest come from the very bytes the server hands out, so the table and the
        // download agree. An unknown name throws from at().
        const std::string& bytes = upstreamFiles.at(name);
        return { platform::UpstreamFile::Kind::model, "export/parakeet", "0123abcd", name, bytes.size(),
            platform::Sha256::of(bytes) };
    }

    platform::PublishedModels table() const
    {
        // Preprocessor has a manifest without a graph file, and the vocabulary is built from
        // tokens.txt.
        std::vector<platform::PublishedFile> files {
            { "Preprocessor.mlmodelc/coremldata.bin", platform::GeneratedManifest { "parakeet-preprocessor" } },
            { "parakeet_vocab.json",
                platform::ConvertedFile {
                    platform::ConvertedFile::Conversion::parakeetVocabulary, { upstream("tokens.txt") } } },
        };
        for (auto [bundle, adapter, graph] :
            std::vector<std::array<std::string, 3>> { { "Encoder", "parakeet-encoder", "encoder.int8.onnx" },
                { "Decoder", "parakeet-decoder", "decoder.int8.onnx" },
                { "JointDecision", "parakeet-joint", "joiner.int8.onnx" } }) {
            // Each of the three bundles needs two entries: a generated manifest that names the
            // graph, and the graph itself from upstream.
            files.push_back({ bundle + ".mlmodelc/coremldata.bin", platform::GeneratedManifest { adapter, graph } });
            files.push_back({ bundle + ".mlmodelc/" + graph, upstream(graph) });
        }
        return platform::PublishedModels({ { "Quenlith/parakeet-tdt-0.6b-v3-coreml", files } });
    }

    std::map<std::string, std::string> upstreamFiles {
        { "encoder.int8.onnx", std::string(200 * 1024, 'e') },
        { "decoder.int8.onnx", std::string(30 * 1024, 'd') },
        { "joiner.int8.onnx", std::string(10 * 1024, 'j') },
        { "tokens.txt", "<unk> 0\n\xe2\x96\x81the 1\n<blk> 2\n" },
    };
};

TEST_F(DefaultHubRepositoryTest, YieldsTheCompleteRepositoryWithoutAskingUpstreamForIt)
{
    utils.loadModelsOnce(Repo::parakeet, requiredNames(), models, anyComputeUnits);

    // The loader hook must have been given each required bundle, none missing and none extra.
    EXPECT_EQ(loadedBundles, requiredNames());
    const fs::path repository = repositoryFolder();
    for (const auto& [bundle, graph] :
        std::vector<std::pair<std::string, std::string>> { { "Encoder.mlmodelc", "encoder.int8.onnx" },
            { "Decoder.mlmodelc", "decoder.int8.onnx" }, { "JointDecision.mlmodelc", "joiner.int8.onnx" } }) {
        EXPECT_EQ(platform::readFile(repository / bundle / graph), upstreamFiles[graph]);
        // The manifest's graph entry has to match the file stored beside it.
        EXPECT_EQ(nlohmann::json::parse(platform::readFile(repository / bundle / "coremldata.bin"))["graph"], graph);
    }
    EXPECT_TRUE(fs::exists(repository / "Preprocessor.mlmodelc" / "coremldata.bin"));
    // The line "▁the 1" becomes an entry whose key is the number and whose value is the token.
    EXPECT_EQ(nlohmann::json::parse(platform::readFile(repository / "parakeet_vocab.json"))["1"], "\xe2\x96\x81the");

    // No request names the published repository; the four upstream requests are the three graphs
    // and tokens.txt, since manifests need no download.
    EXPECT_EQ(server.requestCount("Quenlith"), 0u);
    EXPECT_EQ(server.requestCount("/export/parakeet/resolve/0123abcd/"), 4u);
}

TEST_F(DefaultHubRepositoryTest, RegistryOverrideSendsRequestsOutUntouched)
{
    // This comes after the fixture built its session, so the hub must check the origin anew for
    // each request.
    environment.set("MODEL_REGISTRY_URL", server.baseURL());
    // The loopback server has no such repository, so the load fails instead of falling back to the
    // built-in table. The single listing request shows that it went out unchanged and was not
    // repeated.
    EXPECT_THROW(utils.loadModelsOnce(Repo::parakeet, requiredNames(), models, anyComputeUnits), platform::URLError);
    EXPECT_EQ(server.exactRequestCount("/api/models/Quenlith/parakeet-tdt-0.6b-v3-coreml/tree/main"), 1u);
}

} // namespace
