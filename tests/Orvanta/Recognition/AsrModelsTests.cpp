// Finding, loading and checking the recognition model set on disk.
#include <fstream>

#include <gtest/gtest.h>

#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/AsrModels.h"
#include "Orvanta/Recognition/AsrModelsError.h"
#include "Support/LogRecorder.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace orvanta {
namespace {

const std::filesystem::path networks = TESSIVAR_STAND_IN_NETWORKS;

void write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(AsrModels, ReadsTheVocabularyOrRefusesItClearly)
{
    testing_support::TemporaryDirectory folder;
    write(folder / "ids.json", R"({"0": "a", "+1": "b", "x": "c", "-2": "d", "07": "e", "+-3": "f"})");
    EXPECT_EQ(AsrModels::loadVocabulary(folder / "ids.json"),
        (Vocabulary { { -2, "d" }, { 0, "a" }, { 1, "b" }, { 7, "e" } }));

    for (const auto& text : { "not json", "[\"a\", \"b\"]", "{\"1\": 5}", "42" }) {
        SCOPED_TRACE(text);
        write(folder / "bad.json", text);
        try {
            AsrModels::loadVocabulary(folder / "bad.json");
            ADD_FAILURE() << "a broken vocabulary loaded";
        } catch (const AsrModelsError& error) {
            EXPECT_EQ(error.kind(), AsrModelsError::Kind::loadingFailed);
            EXPECT_STREQ(error.what(), "Failed to load ASR models: Vocabulary parsing failed");
        }
    }
    try {
        AsrModels::loadVocabulary(folder / "missing.json");
        ADD_FAILURE() << "a missing vocabulary loaded";
    } catch (const AsrModelsError& error) {
        EXPECT_EQ(error.kind(), AsrModelsError::Kind::modelNotFound);
    }
}

TEST(AsrModels, ChecksTheRepositoryBesideTheGivenFolder)
{
    testing_support::TemporaryDirectory root;
    const auto repository = root / "parakeet-tdt-0.6b-v3-coreml";
    std::filesystem::copy(
        networks / "v3/parakeet-tdt-0.6b-v3-coreml", repository, std::filesystem::copy_options::recursive);
    EXPECT_TRUE(AsrModels::modelsExist(repository));
    EXPECT_TRUE(AsrModels::modelsExist(root / "elsewhere", AsrModelVersion::v3));
    EXPECT_FALSE(AsrModels::modelsExist(root / "PARAKEET-TDT-0.6B-V2-COREML"));
    std::filesystem::remove(repository / "parakeet_vocab.json");
    EXPECT_FALSE(AsrModels::modelsExist(repository));
}

TEST(AsrModels, ForcedDownloadRemovesOnlyTheRepositoryFolder)
{
    testing_support::TemporaryDirectory root;
    const auto given = root / "my-models";
    write(given / "notes.txt", "the user's own file");
    write(root / "parakeet-tdt-0.6b-v3-coreml" / "stale.txt", "old");
    // A hub that refuses at once: nothing is fetched.
    testing_support::ScopedEnvironment hub;
    hub.set("REGISTRY_URL", "http://127.0.0.1:9");
    try {
        AsrModels::download(given, true, AsrModelVersion::v3);
    } catch (const std::exception&) {
        // What matters is what was removed.
    }
    EXPECT_TRUE(std::filesystem::exists(given / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "parakeet-tdt-0.6b-v3-coreml" / "stale.txt"));
}

TEST(AsrModels, LoadsBothGenerationsAndLogsTheComputeUnits)
{
    testing_support::LogRecorder log;
    auto configuration = AsrModels::defaultConfiguration();
    configuration.computeUnits = platform::ComputeUnits::cpuAndGPU;
    const auto models
        = AsrModels::load(networks / "v2/parakeet-tdt-0.6b-v2-coreml", configuration, AsrModelVersion::v2);
    EXPECT_EQ(models.version, AsrModelVersion::v2);
    EXPECT_EQ(models.vocabulary.size(), 1024u);
    EXPECT_EQ(models.configuration.computeUnits, platform::ComputeUnits::cpuAndGPU);
    EXPECT_TRUE(log.contains("Loaded Preprocessor.mlmodelc with compute units: cpuOnly"));
    EXPECT_TRUE(log.contains("Loaded Encoder.mlmodelc with compute units: cpuAndGPU"));
}

} // namespace
TEST(AsrModels, ErrorsKeepTheirKindAndFixedSentence)
{
    using Kind = ASRError::Kind;
    const std::pair<ASRError, const char*> recogniserCases[] = {
        { ASRError::processingFailed("no frames"), "ASR processing failed: no frames" },
        { ASRError(Kind::notInitialized), "AsrManager not initialized. Call initialize() first." },
        { ASRError(Kind::invalidAudioData), "Invalid audio data provided. Must be at least 1 second of 16kHz audio." },
        { ASRError(Kind::modelLoadFailed), "Failed to load Parakeet CoreML models." },
        { ASRError(Kind::modelCompilationFailed), "CoreML model compilation failed after recovery attempts." },
    };
    for (const auto& [error, description] : recogniserCases) {
        SCOPED_TRACE(description);
        EXPECT_STREQ(error.what(), description);
    }
    EXPECT_EQ(ASRError::processingFailed("no frames").kind(), Kind::processingFailed);
    EXPECT_EQ(ASRError::processingFailed("no frames").message(), "no frames");

    using ModelsKind = AsrModelsError::Kind;
    struct ModelsCase {
        AsrModelsError error;
        ModelsKind kind;
        const char* payload;
        const char* description;
    };
    const ModelsCase modelsCases[] = {
        { AsrModelsError::modelNotFound("Encoder", "/models/Encoder.mlmodelc"), ModelsKind::modelNotFound, "Encoder",
            "ASR model 'Encoder' not found at: /models/Encoder.mlmodelc" },
        { AsrModelsError::downloadFailed("offline"), ModelsKind::downloadFailed, "offline",
            "Failed to download ASR models: offline" },
        { AsrModelsError::loadingFailed("bad graph"), ModelsKind::loadingFailed, "bad graph",
            "Failed to load ASR models: bad graph" },
        { AsrModelsError::modelCompilationFailed("no room"), ModelsKind::modelCompilationFailed, "no room",
            "Failed to compile ASR models: no room. Try deleting the models and re-downloading." },
    };
    for (const auto& [error, kind, payload, description] : modelsCases) {
        SCOPED_TRACE(description);
        EXPECT_STREQ(error.what(), description);
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.payload(), payload);
    }
}

} // namespace orvanta
