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
#include "Support/GraphStandIn.h"
#include "Support/LoopbackHubServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace testing_support {

inline constexpr auto anyComputeUnits = static_cast<platform::ComputeUnits>(0);
inline const std::string parakeetFolder = "Quenlith/parakeet-tdt-0.6b-v3-coreml";

class HubTest : public ::testing::Test {
protected:
    HubTest()
    {
        environment.set("REGISTRY_URL", server.baseUrl());
        environment.unset("HF_TOKEN").unset("HUGGINGFACEHUB_API_TOKEN").unset("HUGGING_FACE_HUB_TOKEN");
    }

    // The four recognition bundles, the vocabulary, and files the download must skip.
    void serveRecognitionRepository()
    {
        for (std::string bundle : { "Preprocessor", "Decoder", "JointDecision" })
            serve(bundle + ".mlmodelc/coremldata.bin", R"({"format":"tessivar-model","version":1,"adapter":"x"})");
        serve("Encoder.mlmodelc/coremldata.bin",
            R"({"format":"tessivar-model","version":1,"adapter":"parakeet-encoder","graph":"add_one.onnx"})");
        const auto graph = served / "graph.onnx";
        hasGraph = writeAddOneGraph(graph);
        serve("Encoder.mlmodelc/add_one.onnx", hasGraph ? platform::readFile(graph) : std::string("not a graph"));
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

    // Reads the manifest as the real loader would and runs its graph, if any.
    std::shared_ptr<platform::CompiledModel> loadModel(const std::filesystem::path& bundle, platform::ComputeUnits)
    {
        const auto manifest = nlohmann::json::parse(platform::readFile(bundle / "coremldata.bin"));
        std::lock_guard lock(mutex);
        loadedBundles.push_back(bundle.filename().string());
        if (runsGraphs && manifest.contains("graph"))
            predictions = runAddOneGraph(bundle / manifest["graph"].get<std::string>(), { 1, 2, 3, 4 });
        return nullptr;
    }

    orvanta::DownloadUtils makeUtils()
    {
        return orvanta::DownloadUtils({ .session = std::make_shared<platform::UrlSession>(),
            .loadModel = [this](const auto& bundle, auto units) { return loadModel(bundle, units); },
            .sleep
            = [this](std::chrono::duration<double> delay, const std::stop_token&) { sleeps.push_back(delay.count()); } });
    }

    TemporaryDirectory served;
    TemporaryDirectory home;
    std::filesystem::path models = home / "Models";
    LoopbackHubServer server { served.path() };
    ScopedEnvironment environment;
    std::mutex mutex;
    std::vector<std::string> loadedBundles;
    std::vector<float> predictions;
    std::vector<double> sleeps;
    bool hasGraph = false;
    bool runsGraphs = true; // off where the served graphs are only bytes
    orvanta::DownloadUtils utils = makeUtils();
};

} // namespace testing_support
