// A loopback hub serving one recognition repository, a models folder, and a
// DownloadUtils over both whose model loader reads each bundle's manifest and
// runs its graph, so that tests follow a model from the hub to a prediction.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/CompiledModel.h"
#include "Platform/Inference/ModelManifest.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace testing_support {

inline constexpr auto anyComputeUnits = platform::ComputeUnits::cpuOnly;
inline const std::string parakeetFolder = "Quenlith/parakeet-tdt-0.6b-v3-coreml";

class HubTest : public ::testing::Test {
protected:
    HubTest()
    {
        environment.set("REGISTRY_URL", server.baseURL());
        environment.unset("HF_TOKEN").unset("HUGGINGFACEHUB_API_TOKEN").unset("HUGGING_FACE_HUB_TOKEN");
    }

    // The four recognition bundles, each a plain bundle over a small real graph
    // (sum = a + b), the vocabulary, and files the download must skip.
    void serveRecognitionRepository()
    {
        const std::string graph = platform::readFile(HUB_TEST_GRAPH);
        for (const auto& bundle : requiredNames()) {
            serve(bundle + "/coremldata.bin", platform::ModelManifest::make("plain", "add.onnx"));
            serve(bundle + "/add.onnx", graph);
        }
        serve("parakeet_vocab.json", R"({"0":"a"})");
        serve("README.md", "skipped");
        serve("Unused.mlmodelc/coremldata.bin", "{}");
    }

    void serve(const std::string& path, std::string_view bytes) { server.putFile(parakeetFolder + "/" + path, bytes); }

    std::filesystem::path repositoryFolder() const { return models / "parakeet-tdt-0.6b-v3-coreml"; }

    std::vector<std::string> requiredNames() const
    {
        return { "Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc" };
    }

    std::shared_ptr<platform::CompiledModel> loadModel(
        const std::filesystem::path& bundle, const platform::ModelConfiguration& configuration)
    {
        {
            std::lock_guard lock(mutex);
            loadedBundles.push_back(bundle.filename().string());
            configurations.push_back(configuration);
        }
        return loadsModels ? platform::CompiledModel::load(bundle, configuration) : nullptr;
    }

    // a + b through a loaded bundle, over one row of four numbers.
    static std::vector<float> predictSum(const platform::CompiledModel& model)
    {
        auto a = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 4 });
        auto b = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, 4 });
        a.assign(std::vector<float> { 1, 2, 3, 4 });
        b.assign(std::vector<float> { 10, 20, 30, 40 });
        platform::DictionaryFeatureProvider input;
        input.set("a", a);
        input.set("b", b);
        return model.prediction(input).array("sum")->toFloats();
    }

    orvanta::DownloadUtils makeUtils()
    {
        return orvanta::DownloadUtils({ .session = std::make_shared<platform::URLSession>(),
            .loadModel
            = [this](const auto& bundle, const auto& configuration) { return loadModel(bundle, configuration); },
            .sleep = [this](std::chrono::duration<double> delay,
                         const std::stop_token&) { sleeps.push_back(delay.count()); } });
    }

    TemporaryDirectory served;
    TemporaryDirectory home;
    std::filesystem::path models = home / "Models";
    LoopbackHubServer server { served.path() };
    ScopedEnvironment environment;
    std::mutex mutex;
    std::vector<std::string> loadedBundles;
    std::vector<platform::ModelConfiguration> configurations;
    std::vector<double> sleeps;
    bool loadsModels = true; // off where the served graphs are only bytes
    orvanta::DownloadUtils utils = makeUtils();
};

} // namespace testing_support
