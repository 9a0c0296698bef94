/*
 * Loads model bundles from temporary folders and checks what a good one computes and which error
 * kind a bad one gives. makeBundle writes a manifest, with a real graph beside it by default, and
 * the folder it returns goes to CompiledModel::load; loadFailure turns the ModelError thrown there
 * into its kind. matrix builds input and backing arrays with a chosen row stride, so a test can
 * see whether padding is read or written. Bundles live inside a TemporaryDirectory, which has to
 * stay in scope while their paths are used.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Base/Files.h"
#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelError.h"
#include "Platform/Inference/ModelManifest.h"
#include "Support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;
using platform::ArrayDataType;
using platform::CompiledModel;
using platform::ModelError;
using platform::MultiArray;
using testing_support::TemporaryDirectory;

// By the values the tests expect, inputs a and b give sum = a + b and scaled = 2a. The build
// supplies the folder as a string literal.
const fs::path addGraph = fs::path(TEST_GRAPHS_DIR) / "add.onnx";

// A repository folder with one bundle whose manifest is the given text.
fs::path makeBundle(const TemporaryDirectory& folder, const std::string& manifest, bool withGraph = true)
{
    // The path is the same at each call, so a second call on one folder replaces the manifest of
    // the first. The extra "repository" level leaves room for sibling bundles and for a place
    // outside the repository but still inside the temporary folder.
    const auto bundle = folder / "repository" / "Add.mlmodelc";
    fs::create_directories(bundle);
    if (withGraph)
        fs::copy_file(addGraph, bundle / "add.onnx", fs::copy_options::overwrite_existing);
    platform::writeFileAtomically(bundle / "coremldata.bin", manifest);
    return bundle;
}

// Gives the kind of the ModelError that loading throws; another exception type passes through and
// fails the test. If the bundle loads, ADD_FAILURE has already failed the test and the returned
// kind only completes the function, since no case here expects cancelled.
ModelError::Kind loadFailure(const fs::path& bundle)
{
    try {
        CompiledModel::load(bundle, {});
    } catch (const ModelError& error) {
        EXPECT_NE(std::string(error.what()), "");
        return error.kind();
    }
    ADD_FAILURE() << "the bundle loaded";
    return ModelError::Kind::cancelled;
}

MultiArray matrix(std::vector<float> values, std::int64_t rows, std::int64_t columns, std::int64_t rowStride)
{
    // The filler -99 marks padding. With 2 rows, 3 columns and a stride of 16 there are 32 floats,
    // and assign fills only 0 to 2 and 16 to 18. The array is handed the shared pointer because
    // the storage would otherwise end with this function.
    auto storage = std::make_shared<std::vector<float>>(static_cast<size_t>(rows * rowStride), -99.0f);
    MultiArray array(storage->data(), storage->size() * sizeof(float), ArrayDataType::float32, { rows, columns },
        { rowStride, 1 }, storage);
    array.assign(values);
    return array;
}

TEST(CompiledModel, PlainBundleRunsItsGraphOnPaddedRows)
{
    TemporaryDirectory folder;
    auto model = CompiledModel::load(makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx")), {});
    ASSERT_EQ(model->modelDescription().inputs.size(), 2u);
    EXPECT_EQ(model->modelDescription().outputs[0].name, "sum");

    platform::DictionaryFeatureProvider input;
    // Input a is padded and b is packed, so a graph fed straight from a's memory would take -99
    // for its second row and the sums would be wrong.
    input.set("a", matrix({ 1, 2, 3, 4, 5, 6 }, 2, 3, 16));
    input.set("b", matrix({ 10, 20, 30, 40, 50, 60 }, 2, 3, 3));
    auto backing = matrix({ 0, 0, 0, 0, 0, 0 }, 2, 3, 16);
    platform::PredictionOptions options;
    // Only scaled gets a backing; sum is left for the model to provide, so both ways of returning
    // an output are covered in one run.
    options.outputBackings.emplace("scaled", backing);

    auto output = model->prediction(input, options);
    EXPECT_EQ(output.array("sum")->toFloats(), (std::vector<float> { 11, 22, 33, 44, 55, 66 }));
    auto scaled = *output.array("scaled");
    EXPECT_TRUE(scaled.sameStorage(backing));
    EXPECT_EQ(backing.toFloats(), (std::vector<float> { 2, 4, 6, 8, 10, 12 }));
    // Index 3 is the first float after the three columns of row 0.
    EXPECT_EQ(static_cast<float*>(backing.data())[3], -99.0f) << "the backing's padding was written";
}

TEST(CompiledModel, APlainManifestGivesFeaturesTheNamesCallersUse)
{
    TemporaryDirectory folder;
    // The map goes from the graph's name to the caller's. It may be partial: b is not listed and
    // keeps its own name, while sum is renamed to total and can no longer be found as sum.
    const nlohmann::json names = { { "features", { { "a", "left" }, { "sum", "total" } } } };
    auto model = CompiledModel::load(makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx", names)), {});
    EXPECT_EQ(model->modelDescription().inputs[0].name, "left");
    EXPECT_EQ(model->modelDescription().inputs[1].name, "b");
    platform::DictionaryFeatureProvider input;
    input.set("left", matrix({ 1, 2 }, 1, 2, 2));
    input.set("b", matrix({ 10, 20 }, 1, 2, 2));
    auto output = model->prediction(input);
    EXPECT_EQ(output.array("total")->toFloats(), (std::vector<float> { 11, 22 }));
    EXPECT_FALSE(output.array("sum"));

    // The features member has to be an object whose values are strings; one case breaks the first
    // condition, the other the second.
    for (const auto& damaged :
        { nlohmann::json { { "features", "a" } }, nlohmann::json { { "features", { { "a", 3 } } } } }) {
        SCOPED_TRACE(damaged.dump());
        EXPECT_EQ(loadFailure(makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx", damaged))),
            ModelError::Kind::invalidManifest);
    }
}

TEST(CompiledModel, MissingOrMistypedInputsAreErrors)
{
    TemporaryDirectory folder;
    auto model = CompiledModel::load(makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx")), {});
    platform::DictionaryFeatureProvider input;
    input.set("a", matrix({ 1, 2 }, 1, 2, 2));
    EXPECT_THROW(model->prediction(input), ModelError);
    // Setting b again replaces the value before it, so the provider goes from lacking b, to b as
    // text, to b with 3 columns against a's 2, which do not broadcast.
    input.set("b", std::string("text"));
    EXPECT_THROW(model->prediction(input), ModelError);
    input.set("b", matrix({ 1, 2, 3 }, 1, 3, 3));
    EXPECT_THROW(model->prediction(input), ModelError) << "shapes that the graph cannot add";
}

TEST(CompiledModel, DamagedManifestsAndGraphsAreRefused)
{
    struct Case {
        const char* label;
        std::string manifest;
        ModelError::Kind kind;
    };
    using Kind = ModelError::Kind;
    // The kinds separate three stages: a manifest that cannot be accepted, an adapter name that is
    // not known, and a sound manifest whose graph file cannot be loaded. From
    // repository/Add.mlmodelc, "../../add.onnx" lands beside the repository folder, so it is
    // refused as a path and not as a missing file.
    const Case cases[] = {
        { "garbage", "\x89PNG\r\n\x1a\n\x00\x01", Kind::invalidManifest },
        { "truncated", R"({"format": "tessivar-model", "version": 1, "adap)", Kind::invalidManifest },
        { "array", "[1, 2]", Kind::invalidManifest },
        { "another format", R"({"format": "other", "version": 1, "adapter": "plain"})", Kind::invalidManifest },
        { "format not a string", R"({"format": 8, "version": 1, "adapter": "plain"})", Kind::invalidManifest },
        { "newer version", R"({"format": "tessivar-model", "version": 2, "adapter": "plain"})", Kind::invalidManifest },
        { "no adapter", R"({"format": "tessivar-model", "version": 1})", Kind::invalidManifest },
        { "absolute graph", platform::ModelManifest::make("plain", "/etc/passwd"), Kind::invalidManifest },
        { "graph outside", platform::ModelManifest::make("plain", "../../add.onnx"), Kind::invalidManifest },
        { "graph not a string", R"({"format": "tessivar-model", "version": 1, "adapter": "plain", "graph": 7})",
            Kind::invalidManifest },
        { "unknown adapter", platform::ModelManifest::make("teleport", "add.onnx"), Kind::unknownAdapter },
        { "missing graph", platform::ModelManifest::make("plain", "gone.onnx"), Kind::graphLoadFailed },
        { "no graph", platform::ModelManifest::make("plain", std::nullopt), Kind::invalidManifest },
    };
    for (const auto& item : cases) {
        TemporaryDirectory folder;
        EXPECT_EQ(loadFailure(makeBundle(folder, item.manifest)), item.kind) << item.label;
    }

    TemporaryDirectory folder;
    const auto bundle = makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx"));
    fs::remove(bundle / "coremldata.bin");
    EXPECT_EQ(loadFailure(bundle), Kind::invalidManifest) << "missing manifest";

    const auto full = platform::readFile(addGraph);
    // Here the manifest is valid and only the graph's bytes are bad: the first half of a real
    // graph, then 4096 equal bytes. makeBundle is told to copy no graph, as the damaged one is
    // written next.
    for (const std::string& damaged : { full.substr(0, full.size() / 2), std::string(4096, '\x7f') }) {
        TemporaryDirectory other;
        const auto target = makeBundle(other, platform::ModelManifest::make("plain", "add.onnx"), false);
        platform::writeFileAtomically(target / "add.onnx", damaged);
        EXPECT_EQ(loadFailure(target), Kind::graphLoadFailed);
    }
}

TEST(CompiledModel, GraphsMayBeSharedWithASiblingButNotReachedThroughALink)
{
    TemporaryDirectory folder;
    makeBundle(folder, platform::ModelManifest::make("plain", "add.onnx"));
    const auto sibling = folder / "repository" / "Second.mlmodelc";
    fs::create_directories(sibling);
    platform::writeFileAtomically(
        sibling / "coremldata.bin", platform::ModelManifest::make("plain", "../Add.mlmodelc/add.onnx"));
    // Both models are held at once. The sibling's "../Add.mlmodelc/add.onnx" climbs out of its own
    // bundle but stays in the repository, which is allowed.
    auto first = CompiledModel::load(folder / "repository" / "Add.mlmodelc", {});
    auto second = CompiledModel::load(sibling, {});
    EXPECT_EQ(second->modelDescription().outputs.size(), 2u);

    TemporaryDirectory outside;
    fs::copy_file(addGraph, outside / "add.onnx");
    const auto linked = folder / "repository" / "Linked.mlmodelc";
    fs::create_directories(linked);
    // The manifest's graph name is a plain file name inside the bundle, so the refusal has to come
    // from where the link leads: another temporary folder, outside this repository.
    fs::create_symlink(outside / "add.onnx", linked / "add.onnx");
    platform::writeFileAtomically(linked / "coremldata.bin", platform::ModelManifest::make("plain", "add.onnx"));
    EXPECT_EQ(loadFailure(linked), ModelError::Kind::invalidManifest);
}

} // namespace
