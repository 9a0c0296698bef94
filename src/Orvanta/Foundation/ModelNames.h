// The one catalogue of model names: the repositories on the hub (`Repo`), the
// file name of every model of every speech component, and the set of models
// each repository must hold before it counts as complete. Nothing here
// touches the network or the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvanta {

class Repo {
public:
    enum Case : std::uint8_t { vad, parakeet, parakeetV2, diarizer, kokoro };

    constexpr Repo(Case value)
        : m_case(value)
    {
    }

    // Exactly one of the five hub identifiers, letter case included.
    static std::optional<Repo> fromRawValue(std::string_view rawValue);
    // vad, parakeet, parakeetV2, diarizer, kokoro.
    static std::span<const Repo> allCases();

    constexpr Case value() const { return m_case; }
    // The hub identifier, "Quenlith/" and the name.
    std::string_view rawValue() const;
    // The repository part after the owner.
    std::string_view name() const;
    // The folder inside a models root: the name, except "kokoro" for kokoro.
    std::string_view folderName() const;
    // The repository part of every hub address.
    std::string remotePath() const;

    friend constexpr bool operator==(Repo, Repo) = default;

private:
    Case m_case;
};

namespace ModelNames {

// Recognition, batch and streaming; repositories parakeet and parakeetV2.
namespace ASR {
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view encoderFile = "Encoder.mlmodelc";
inline constexpr std::string_view decoder = "Decoder";
inline constexpr std::string_view decoderFile = "Decoder.mlmodelc";
inline constexpr std::string_view joint = "JointDecision";
inline constexpr std::string_view jointFile = "JointDecision.mlmodelc";
inline constexpr std::string_view vocabularyFile = "parakeet_vocab.json";
const std::set<std::string>& requiredModels();
// The vocabulary file of a repository: the same name for every one.
std::string_view vocabulary(Repo repo);
} // namespace ASR

// Streaming diarization; repository diarizer.
namespace Diarizer {
inline constexpr std::string_view segmentation = "pyannote_segmentation";
inline constexpr std::string_view segmentationFile = "pyannote_segmentation.mlmodelc";
inline constexpr std::string_view embedding = "wespeaker_v2";
inline constexpr std::string_view embeddingFile = "wespeaker_v2.mlmodelc";
const std::set<std::string>& requiredModels();
} // namespace Diarizer

// Offline diarization; repository diarizer, models in a subfolder.
namespace OfflineDiarizer {
inline constexpr std::string_view subfolder = "speaker-diarization-offline";
inline constexpr std::string_view segmentation = "Segmentation";
inline constexpr std::string_view segmentationFile = "Segmentation.mlmodelc";
inline constexpr std::string_view segmentationPath = "speaker-diarization-offline/Segmentation.mlmodelc";
inline constexpr std::string_view fbank = "FBank";
inline constexpr std::string_view fbankFile = "FBank.mlmodelc";
inline constexpr std::string_view fbankPath = "speaker-diarization-offline/FBank.mlmodelc";
inline constexpr std::string_view embedding = "Embedding";
inline constexpr std::string_view embeddingFile = "Embedding.mlmodelc";
inline constexpr std::string_view embeddingPath = "speaker-diarization-offline/Embedding.mlmodelc";
inline constexpr std::string_view pldaRho = "PldaRho";
inline constexpr std::string_view pldaRhoFile = "PldaRho.mlmodelc";
inline constexpr std::string_view pldaRhoPath = "speaker-diarization-offline/PldaRho.mlmodelc";
const std::set<std::string>& requiredModels();
} // namespace OfflineDiarizer

// Voice-activity detection; repository vad.
namespace VAD {
inline constexpr std::string_view sileroVad = "silero-vad-unified-256ms-v6.0.0";
inline constexpr std::string_view sileroVadFile = "silero-vad-unified-256ms-v6.0.0.mlmodelc";
const std::set<std::string>& requiredModels();
} // namespace VAD

// Speech synthesis; repository kokoro.
namespace TTS {
enum class Variant { fiveSecond, fifteenSecond };
std::span<const Variant> allVariants();
int maxDurationSeconds(Variant variant);
std::string_view bundle(Variant variant);
inline std::string_view fileName(Variant variant)
{
    return bundle(variant);
}
inline constexpr Variant defaultVariant = Variant::fifteenSecond;
inline constexpr std::string_view defaultBundle = "kokoro_21_15s.mlmodelc";
// Built anew from the variants on every call.
std::set<std::string> requiredModels();
} // namespace TTS

// The model files a repository must hold; only the diarizer reads the
// variant, and only the exact word "offline" selects the offline set.
std::set<std::string> getRequiredModelNames(Repo repo, std::optional<std::string_view> variant = std::nullopt);

} // namespace ModelNames
} // namespace orvanta

template <> struct std::hash<orvanta::Repo> {
    size_t operator()(orvanta::Repo repo) const noexcept { return std::hash<int>()(repo.value()); }
};
