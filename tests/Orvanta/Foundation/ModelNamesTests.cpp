/*
 * Pins the repository identifiers, folder names and model file names that callers use to find
 * models on disk and on the hub. The tests are literal tables, so a changed name shows up here
 * first.
 */
#include <gtest/gtest.h>

#include "Orvanta/Foundation/ModelNames.h"

namespace {

using orvanta::Repo;
namespace ModelNames = orvanta::ModelNames;

TEST(RepoTest, ConstructionFromRawValueIsExact)
{
    EXPECT_EQ(Repo::fromRawValue("Quenlith/kokoro-82m-coreml"), Repo(Repo::kokoro));
    // Neither a different letter case nor a missing owner prefix is forgiven.
    for (std::string_view text : { "quenlith/kokoro-82m-coreml", "kokoro-82m-coreml", "" })
        EXPECT_FALSE(Repo::fromRawValue(text).has_value()) << text;
    // Each listed repository must survive the trip to its raw text and back.
    for (Repo repo : Repo::allCases())
        EXPECT_EQ(Repo::fromRawValue(repo.rawValue()), repo);
}

TEST(RepoTest, FolderNameDiffersFromNameOnlyForKokoro)
{
    // Fixing the count makes a new repository fail here until its folder name has been considered.
    ASSERT_EQ(Repo::allCases().size(), 5u);
    EXPECT_EQ(Repo::allCases().front(), Repo(Repo::vad));
    for (Repo repo : Repo::allCases()) {
        EXPECT_EQ(repo.remotePath(), repo.rawValue());
        // Kokoro alone is stored under a shortened folder; the others use their plain name.
        if (repo == Repo::kokoro)
            EXPECT_EQ(repo.folderName(), "kokoro");
        else
            EXPECT_EQ(repo.folderName(), repo.name());
    }
    EXPECT_EQ(Repo(Repo::kokoro).name(), "kokoro-82m-coreml");
}

TEST(ModelNamesTest, RequiredModelsFollowRepositoryAndVariant)
{
    using Names = std::set<std::string>;
    // The offline names carry their subfolder, so they are paths relative to the repository and
    // not bare file names.
    const Names offline { "speaker-diarization-offline/Segmentation.mlmodelc",
        "speaker-diarization-offline/FBank.mlmodelc", "speaker-diarization-offline/Embedding.mlmodelc",
        "speaker-diarization-offline/PldaRho.mlmodelc" };
    const Names streaming { "pyannote_segmentation.mlmodelc", "wespeaker_v2.mlmodelc" };
    const Names recognition { "Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc",
        "JointDecision.mlmodelc" };

    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::diarizer, "offline"), offline);
    // The variant is matched by exact case: "Offline" is unknown and gives the same streaming set
    // as no variant.
    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::diarizer, "Offline"), streaming);
    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::diarizer), streaming);
    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::parakeetV2), recognition);
    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::parakeet), recognition);
    EXPECT_EQ(ModelNames::getRequiredModelNames(Repo::vad), Names { "silero-vad-unified-256ms-v6.0.0.mlmodelc" });
    EXPECT_EQ(
        ModelNames::getRequiredModelNames(Repo::kokoro), (Names { "kokoro_21_5s.mlmodelc", "kokoro_21_15s.mlmodelc" }));
}

TEST(ModelNamesTest, SynthesisVariantsAndVocabulary)
{
    using ModelNames::TTS::Variant;
    // The default variant and the default bundle are separate constants that have to agree.
    EXPECT_EQ(ModelNames::TTS::bundle(ModelNames::TTS::defaultVariant), ModelNames::TTS::defaultBundle);
    EXPECT_EQ(ModelNames::TTS::maxDurationSeconds(Variant::fiveSecond), 5);
    EXPECT_EQ(ModelNames::TTS::maxDurationSeconds(Variant::fifteenSecond), 15);
    EXPECT_EQ(ModelNames::TTS::fileName(Variant::fiveSecond), "kokoro_21_5s.mlmodelc");
    // The vocabulary name is the same even for a repository that does speech synthesis.
    EXPECT_EQ(ModelNames::ASR::vocabulary(Repo::kokoro), "parakeet_vocab.json");
}

} // namespace
