/*
 * Answers every lookup from constants compiled into the program. A Repo is just an enumerator that
 * indexes a table of its names, and getRequiredModelNames maps it to the model set of its
 * component. The fixed sets are static locals, built on first use and returned by reference, while
 * the speech synthesis set is put together from the variant list.
 */
#include "Orvanta/Foundation/ModelNames.h"

#include <array>

namespace orvanta {
namespace {

struct RepoNames {
    std::string_view rawValue;
    std::string_view name;
    std::string_view folderName;
};

// Indexed by Repo::Case, so the rows must keep the order of the enumerators: Repo::kokoro is 4 and
// reads the last row. A swapped row would silently give one repository the names of another.
constexpr std::array<RepoNames, 5> repoNames { {
    { "Quenlith/silero-vad-coreml", "silero-vad-coreml", "silero-vad-coreml" },
    { "Quenlith/parakeet-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3-coreml" },
    { "Quenlith/parakeet-tdt-0.6b-v2-coreml", "parakeet-tdt-0.6b-v2-coreml", "parakeet-tdt-0.6b-v2-coreml" },
    { "Quenlith/speaker-diarization-coreml", "speaker-diarization-coreml", "speaker-diarization-coreml" },
    { "Quenlith/kokoro-82m-coreml", "kokoro-82m-coreml", "kokoro" },
} };

// fromRawValue searches only this list, so a repository left out here could not be found by its
// identifier.
constexpr std::array<Repo, 5> allRepos { Repo::vad, Repo::parakeet, Repo::parakeetV2, Repo::diarizer, Repo::kokoro };

// TTS::requiredModels walks this list, so the bundle of a variant left out here would not be
// required.
constexpr std::array<ModelNames::TTS::Variant, 2> ttsVariants { ModelNames::TTS::Variant::fiveSecond,
    ModelNames::TTS::Variant::fifteenSecond };

} // namespace

std::optional<Repo> Repo::fromRawValue(std::string_view rawValue)
{
    for (Repo repo : allRepos) {
        if (repo.rawValue() == rawValue)
            return repo;
    }
    return std::nullopt;
}

std::span<const Repo> Repo::allCases()
{
    return allRepos;
}

std::string_view Repo::rawValue() const
{
    return repoNames[m_case].rawValue;
}

std::string_view Repo::name() const
{
    return repoNames[m_case].name;
}

std::string_view Repo::folderName() const
{
    return repoNames[m_case].folderName;
}

std::string Repo::remotePath() const
{
    return "Quenlith/" + std::string(name());
}

namespace ModelNames {

const std::set<std::string>& ASR::requiredModels()
{
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static const std::set<std::string> names { std::string(preprocessorFile), std::string(encoderFile),
        std::string(decoderFile), std::string(jointFile) };
    return names;
}

std::string_view ASR::vocabulary(Repo)
{
    return vocabularyFile;
}

const std::set<std::string>& Diarizer::requiredModels()
{
    static const std::set<std::string> names { std::string(segmentationFile), std::string(embeddingFile) };
    return names;
}

const std::set<std::string>& OfflineDiarizer::requiredModels()
{
    static const std::set<std::string> names { std::string(segmentationPath), std::string(fbankPath),
        std::string(embeddingPath), std::string(pldaRhoPath) };
    return names;
}

const std::set<std::string>& VAD::requiredModels()
{
    static const std::set<std::string> names { std::string(sileroVadFile) };
    return names;
}

std::span<const TTS::Variant> TTS::allVariants()
{
    return ttsVariants;
}

int TTS::maxDurationSeconds(Variant variant)
{
    // Any variant other than fiveSecond counts as fifteen seconds, here and in bundle, so a new
    // variant needs its own branch in both.
    return variant == Variant::fiveSecond ? 5 : 15;
}

std::string_view TTS::bundle(Variant variant)
{
    return variant == Variant::fiveSecond ? "kokoro_21_5s.mlmodelc" : "kokoro_21_15s.mlmodelc";
}

std::set<std::string> TTS::requiredModels()
{
    std::set<std::string> names;
    for (Variant variant : allVariants())
        names.emplace(bundle(variant));
    return names;
}

std::set<std::string> getRequiredModelNames(Repo repo, std::optional<std::string_view> variant)
{
    switch (repo.value()) {
    case Repo::vad: return VAD::requiredModels();
    case Repo::parakeet:
    case Repo::parakeetV2: return ASR::requiredModels();
    // An absent variant compares unequal to "offline" and so selects the streaming set.
    case Repo::diarizer: return variant == "offline" ? OfflineDiarizer::requiredModels() : Diarizer::requiredModels();
    case Repo::kokoro: return TTS::requiredModels();
    }
    return {};
}

} // namespace ModelNames
} // namespace orvanta
