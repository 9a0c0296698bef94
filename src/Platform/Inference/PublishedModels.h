// The one table of the models that the built-in hub publishes: for each
// repository of the package, the bundle folders and files it serves, and for
// each file where its bytes come from: a manifest generated here, a file of
// an upstream repository passed through (checked by size and, where one is
// pinned, SHA-256), or a conversion of small upstream files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A file of a public repository at a fixed revision.
struct UpstreamFile {
    enum class Kind { model, dataset };
    Kind kind = Kind::model;
    std::string repository;
    std::string revision;
    std::string path;
    std::uint64_t size = 0;
    std::optional<std::string> sha256 {}; // lower-case hex; absent where no digest is pinned
};

// A bundle's coremldata.bin: which adapter serves it and which graph file.
struct GeneratedManifest {
    std::string adapter;
    std::optional<std::string> graph {}; // relative to the bundle folder
    std::optional<int> maxInputIds {};
};

struct ConvertedFile {
    enum class Conversion {
        parakeetVocabulary, // tokens.txt -> {"id": "piece"}
        kokoroVocabulary, // tokenizer.json model.vocab -> {"vocab": {...}}
        kokoroVoice, // 510 x 256 little-endian floats -> {"n+2": [256 numbers]}
        pronunciationLexicon, // the misaki dataset, gold over silver; a built-in lexicon when it cannot be had
    };
    Conversion conversion;
    std::vector<UpstreamFile> inputs;
};

using PublishedSource = std::variant<GeneratedManifest, UpstreamFile, ConvertedFile>;

struct PublishedFile {
    std::string path; // inside the repository
    PublishedSource source;
};

struct PublishedRepository {
    std::string name; // "Quenlith/..."
    std::vector<PublishedFile> files;
};

class PublishedModels {
public:
    static constexpr std::string_view manifestFileName = "coremldata.bin";

    explicit PublishedModels(std::vector<PublishedRepository> repositories);

    // Recognition (Parakeet TDT v3 and v2) and synthesis (Kokoro). Voice
    // activity and diarization have no entry.
    static const PublishedModels& standard();

    const PublishedRepository* repository(std::string_view name) const;
    const PublishedFile* file(std::string_view repository, std::string_view path) const;
    // The upstream files a repository is made of: those passed through and
    // the inputs of its conversions, each once, in the table's order.
    std::vector<UpstreamFile> upstreamFiles(std::string_view repository) const;
    const std::vector<PublishedRepository>& repositories() const { return m_repositories; }

private:
    std::vector<PublishedRepository> m_repositories;
};

// The bytes of a generated manifest.
std::string manifestBytes(const GeneratedManifest& manifest);

} // namespace platform
