/*
 * Assembles the table from constants compiled into the program. Each recognition export goes
 * through parakeetRepository, the synthesis model goes through kokoroRepository, and standard()
 * joins the results into one shared table on first use. Lookups scan that table in order and hand
 * out pointers into it, or null when nothing matches. upstreamFiles flattens a repository into the
 * distinct downloads behind it, and manifestBytes renders a manifest entry when its bytes are
 * wanted. Building and searching the table touches neither disk nor network, since entries only
 * describe where bytes come from.
 */
#include "Platform/Inference/PublishedModels.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "Platform/Inference/ModelManifest.h"

namespace platform {
namespace {

using Conversion = ConvertedFile::Conversion;

// What differs between two exports of the same model family; parakeetRepository supplies the
// layout they share. The views point at string literals, so they stay valid for the whole run.
struct ParakeetExport {
    std::string_view repositoryName;
    std::string_view upstream;
    std::string_view revision;
    // encoder, decoder, joiner, tokens: sizes and digests.
    std::array<std::pair<std::uint64_t, std::string_view>, 4> files;
};

// The position is the contract: one index picks the name here, the size and digest in
// ParakeetExport::files and, for 0 to 2, the bundle in parakeetRepository. Reordering one list
// alone would pair a file with another file's digest.
constexpr std::array<std::string_view, 4> parakeetUpstreamNames { "encoder.int8.onnx", "decoder.int8.onnx",
    "joiner.int8.onnx", "tokens.txt" };

constexpr ParakeetExport parakeetV3 {
    "Quenlith/parakeet-tdt-0.6b-v3-coreml",
    "csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8",
    "2bda32ec70b097a55adaa07d9a7173915b43cc78",
    { {
        { 652184281, "acfc2b4456377e15d04f0243af540b7fe7c992f8d898d751cf134c3a55fd2247" },
        { 11845275, "179e50c43d1a9de79c8a24149a2f9bac6eb5981823f2a2ed88d655b24248db4e" },
        { 6355277, "3164c13fc2821009440d20fcb5fdc78bff28b4db2f8d0f0b329101719c0948b3" },
        { 93939, "d58544679ea4bc6ac563d1f545eb7d474bd6cfa467f0a6e2c1dc1c7d37e3c35d" },
    } },
};

constexpr ParakeetExport parakeetV2 {
    "Quenlith/parakeet-tdt-0.6b-v2-coreml",
    "csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v2-int8",
    "1ab9323565ddb038682214b292f588070a538ce2",
    { {
        { 652184296, "a32b12d17bbbc309d0686fbbcc2987b5e9b8333a7da83fa6b089f0a2acd651ab" },
        { 7257753, "b6bb64963457237b900e496ee9994b59294526439fbcc1fecf705b31a15c6b4e" },
        { 1739080, "7946164367946e7f9f29a122407c3252b680dbae9a51343eb2488d057c3c43d2" },
        { 9384, "ec182b70dd42113aff6c5372c75cac58c952443eb22322f57bbd7f53977d497d" },
    } },
};

constexpr std::string_view kokoroUpstream = "onnx-community/Kokoro-82M-v1.0-ONNX";
constexpr std::string_view kokoroRevision = "1939ad2a8e416c0acfeecc08a694d14ef25f2231";
// A voice is 510 x 256 floats of 4 bytes each: 510 * 256 * 4 = 522240. All voices share this size,
// so one constant serves every entry.
constexpr std::uint64_t kokoroVoiceBytes = 522240;
// The one voice with a pinned digest; the other voices are described by their size alone.
constexpr std::string_view kokoroHeartVoiceSha256 = "d583ccff3cdca2f7fae535cb998ac07e9fcb90f09737b9a41fa2734ec44a8f0b";

// Kokoro v1.0's voices, as its publisher names them.
constexpr std::array<std::string_view, 54> kokoroVoices {
    "af_alloy",
    "af_aoede",
    "af_bella",
    "af_heart",
    "af_jessica",
    "af_kore",
    "af_nicole",
    "af_nova",
    "af_river",
    "af_sarah",
    "af_sky",
    "am_adam",
    "am_echo",
    "am_eric",
    "am_fenrir",
    "am_liam",
    "am_michael",
    "am_onyx",
    "am_puck",
    "am_santa",
    "bf_alice",
    "bf_emma",
    "bf_isabella",
    "bf_lily",
    "bm_daniel",
    "bm_fable",
    "bm_george",
    "bm_lewis",
    "ef_dora",
    "em_alex",
    "em_santa",
    "ff_siwis",
    "hf_alpha",
    "hf_beta",
    "hm_omega",
    "hm_psi",
    "if_sara",
    "im_nicola",
    "jf_alpha",
    "jf_gongitsune",
    "jf_nezumi",
    "jf_tebukuro",
    "jm_kumo",
    "pf_dora",
    "pm_alex",
    "pm_santa",
    "zf_xiaobei",
    "zf_xiaoni",
    "zf_xiaoxiao",
    "zf_xiaoyi",
    "zm_yunjian",
    "zm_yunxi",
    "zm_yunxia",
    "zm_yunyang",
};

constexpr std::string_view lexiconDataset = "hexgrad/misaki";
constexpr std::string_view lexiconRevision = "b65a6b4398e053983b9c360f0682b720e362859d";

// The width of the 5 s and 15 s synthesis inputs, in token ids.
constexpr int kokoroShortInputIds = 124;
constexpr int kokoroLongInputIds = 242;

// For example, "Encoder.mlmodelc" gives "Encoder.mlmodelc/coremldata.bin".
std::string manifestPath(std::string_view bundle)
{
    return std::string(bundle) + "/" + std::string(PublishedModels::manifestFileName);
}

// Lays out one recognition repository: four bundle manifests, the three graphs beside theirs, and
// the converted vocabulary at the root. Both exports get identical paths, so only sizes, digests
// and upstream names vary between them.
PublishedRepository parakeetRepository(const ParakeetExport& exported)
{
    // Captures the export by reference, which is enough because it is called only while this
    // function runs; the entries it returns own copies of their strings.
    const auto upstream = [&](size_t index) {
        return UpstreamFile { UpstreamFile::Kind::model, std::string(exported.upstream), std::string(exported.revision),
            std::string(parakeetUpstreamNames[index]), exported.files[index].first,
            std::string(exported.files[index].second) };
    };
    PublishedRepository repository { std::string(exported.repositoryName), {} };
    auto& files = repository.files;
    // This manifest names an adapter but no graph, so the bundle has no graph file to publish next
    // to it.
    files.push_back({ manifestPath("Preprocessor.mlmodelc"), GeneratedManifest { "parakeet-preprocessor" } });
    const std::array<std::pair<std::string_view, std::string_view>, 3> graphs { {
        { "Encoder.mlmodelc", "parakeet-encoder" },
        { "Decoder.mlmodelc", "parakeet-decoder" },
        { "JointDecision.mlmodelc", "parakeet-joint" },
    } };
    // Index 0 yields "Encoder.mlmodelc/coremldata.bin" and "Encoder.mlmodelc/encoder.int8.onnx".
    // The manifest's graph is relative to the bundle folder, so the bare upstream name serves both
    // as the reference and as the published file name; the two must stay equal.
    for (size_t index = 0; index < graphs.size(); ++index) {
        const auto [bundle, adapter] = graphs[index];
        const std::string graph(parakeetUpstreamNames[index]);
        files.push_back({ manifestPath(bundle), GeneratedManifest { std::string(adapter), graph } });
        files.push_back({ std::string(bundle) + "/" + graph, upstream(index) });
    }
    // Index 3 is the token list, the one upstream file here that is converted instead of passed
    // through.
    files.push_back({ "parakeet_vocab.json", ConvertedFile { Conversion::parakeetVocabulary, { upstream(3) } } });
    return repository;
}

// An empty sha256 is a valid argument and means that no digest is pinned for the file.
UpstreamFile kokoroFile(std::string path, std::uint64_t size, std::optional<std::string> sha256)
{
    return UpstreamFile { UpstreamFile::Kind::model, std::string(kokoroUpstream), std::string(kokoroRevision),
        std::move(path), size, std::move(sha256) };
}

// Yields 59 entries: two manifests, one graph, the vocabulary, the lexicon and 54 voices. They
// rest on 58 upstream files, because the lexicon takes two inputs while the manifests take none.
PublishedRepository kokoroRepository()
{
    PublishedRepository repository { "Quenlith/kokoro-82m-coreml", {} };
    auto& files = repository.files;
    // Both variants share one graph: the 15 s bundle holds it, the 5 s one points at it.
    files.push_back(
        { manifestPath("kokoro_21_15s.mlmodelc"), GeneratedManifest { "kokoro", "model.onnx", kokoroLongInputIds } });
    files.push_back({ "kokoro_21_15s.mlmodelc/model.onnx",
        kokoroFile("onnx/model.onnx", 325532232, "8fbea51ea711f2af382e88c833d9e288c6dc82ce5e98421ea61c058ce21a34cb") });
    // The graph path climbs out of this bundle, so both bundle folders must sit side by side under
    // these names. Renaming the 15 s folder means changing this string too.
    files.push_back({ manifestPath("kokoro_21_5s.mlmodelc"),
        GeneratedManifest { "kokoro", "../kokoro_21_15s.mlmodelc/model.onnx", kokoroShortInputIds } });
    files.push_back({ "vocab_index.json",
        ConvertedFile { Conversion::kokoroVocabulary,
            { kokoroFile(
                "tokenizer.json", 3497, "77a02c8e164413299b4b4c403b14f8e0e1c1b727db4d46a09d6327b861060a34") } } });
    // The lexicon comes from a dataset repository, unlike the other inputs here, so its entries
    // need the other Kind.
    const auto dataset = [](std::string path, std::uint64_t size, std::string sha256) {
        return UpstreamFile { UpstreamFile::Kind::dataset, std::string(lexiconDataset), std::string(lexiconRevision),
            std::move(path), size, std::move(sha256) };
    };
    files.push_back({ "us_lexicon_cache.json",
        ConvertedFile { Conversion::pronunciationLexicon,
            { dataset("us_gold.json", 3000469, "dc414872a49a28ae6c141463d502fd945f3b2fde040484fdc47d00cc4612686f"),
                dataset("us_silver.json", 3099517,
                    "de8f67be911bb6c659187b4a65fd966b6a30e56350e0f790d763210b053ac475") } } });
    for (std::string_view voice : kokoroVoices) {
        // Declared inside the loop so that each voice starts without a digest; the value is moved
        // away below.
        std::optional<std::string> digest;
        if (voice == "af_heart")
            digest = std::string(kokoroHeartVoiceSha256);
        files.push_back({ "voices/" + std::string(voice) + ".json",
            ConvertedFile { Conversion::kokoroVoice,
                { kokoroFile("voices/" + std::string(voice) + ".bin", kokoroVoiceBytes, std::move(digest)) } } });
    }
    return repository;
}

} // namespace

PublishedModels::PublishedModels(std::vector<PublishedRepository> repositories)
    : m_repositories(std::move(repositories))
{
}

// Built on the first call, with initialisation that C++ makes thread-safe, and kept until the
// program exits. Pointers that the lookups return from this table therefore stay valid for the
// rest of the run.
const PublishedModels& PublishedModels::standard()
{
    static const PublishedModels table(
        { parakeetRepository(parakeetV3), parakeetRepository(parakeetV2), kokoroRepository() });
    return table;
}

// Names must match exactly, including case. With duplicate names the first entry wins. The pointer
// belongs to this object and must not outlive it.
const PublishedRepository* PublishedModels::repository(std::string_view name) const
{
    for (const auto& repository : m_repositories) {
        if (repository.name == name)
            return &repository;
    }
    return nullptr;
}

// Paths are compared as plain text, with no normalising: "Encoder.mlmodelc/coremldata.bin" is
// found, while the folder "Encoder.mlmodelc" alone gives null. An unknown repository gives null as
// well.
const PublishedFile* PublishedModels::file(std::string_view repositoryName, std::string_view path) const
{
    const auto* found = repository(repositoryName);
    if (!found)
        return nullptr;
    for (const auto& file : found->files) {
        if (file.path == path)
            return &file;
    }
    return nullptr;
}

std::vector<UpstreamFile> PublishedModels::upstreamFiles(std::string_view repositoryName) const
{
    std::vector<UpstreamFile> files;
    const auto add = [&](const UpstreamFile& file) {
        // Two entries are the same file when repository and path agree; revision, size and digest
        // are not compared, and the first one seen is kept.
        const bool known = std::any_of(files.begin(), files.end(),
            [&](const UpstreamFile& other) { return other.repository == file.repository && other.path == file.path; });
        if (!known)
            files.push_back(file);
    };
    const auto* found = repository(repositoryName);
    // An unknown repository becomes an empty list, so the result is empty too. The conditional
    // produces a temporary copy that lives as long as the loop; add copies what it keeps, so
    // nothing in the result refers to it.
    for (const auto& file : found ? found->files : std::vector<PublishedFile> {}) {
        // Generated manifests match neither branch, as they have nothing to download.
        if (const auto* upstream = std::get_if<UpstreamFile>(&file.source))
            add(*upstream);
        else if (const auto* converted = std::get_if<ConvertedFile>(&file.source))
            std::for_each(converted->inputs.begin(), converted->inputs.end(), add);
    }
    return files;
}

// The setting is written only when present: the 5 s synthesis bundle gives {"max_input_ids": 124},
// whereas a recognition manifest passes an empty object.
std::string manifestBytes(const GeneratedManifest& manifest)
{
    nlohmann::json settings = nlohmann::json::object();
    if (manifest.maxInputIds)
        settings["max_input_ids"] = *manifest.maxInputIds;
    return ModelManifest::make(manifest.adapter, manifest.graph, settings);
}

} // namespace platform
