#include "bench/TranscribeBenchmark.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <iostream>

#include <nlohmann/json.hpp>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Orvanta/Recognition/ASRConstants.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/RecognitionRepository.h"
#include "Platform/Inference/ModelManifest.h"
#include "Platform/Inference/OnnxGraph.h"
#include "bench/BareEncoder.h"

namespace bench {
namespace {

struct Arguments {
    std::filesystem::path models = orvanta::AsrModels::defaultCacheDirectory();
    std::optional<int> threads;
    bool bareEncoder = false;
    std::vector<std::filesystem::path> files; // "-": one path a line from standard input
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    for (int index = 0; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--models" && index + 1 < argc)
            arguments.models = argv[++index];
        else if (argument == "--threads" && index + 1 < argc)
            arguments.threads = std::stoi(argv[++index]);
        else if (argument == "--bare-encoder")
            arguments.bareEncoder = true;
        else if (argument.starts_with("--"))
            return std::nullopt;
        else
            arguments.files.emplace_back(argument);
    }
    if (arguments.files.empty() || (arguments.threads && *arguments.threads < 1))
        return std::nullopt;
    return arguments;
}

// The product's own load, or, with a thread count, the same four bundles
// loaded with that many encoder threads, and as many for the decoder and
// joint networks up to the product's own limit for them.
orvanta::AsrModels loadModels(const Arguments& arguments)
{
    if (!arguments.threads)
        return orvanta::AsrModels::load(arguments.models);
    namespace repository = orvanta::RecognitionRepository;
    const auto bundle = [&](const char* name, int threads) {
        platform::ModelConfiguration configuration;
        configuration.threads = threads;
        return platform::CompiledModel::load(arguments.models / name, configuration);
    };
    const int stepThreads = std::min(*arguments.threads, platform::stepNetworkThreads());
    return { bundle(repository::encoderFile, *arguments.threads), bundle(repository::preprocessorFile, 0),
        bundle(repository::decoderFile, stepThreads), bundle(repository::jointFile, stepThreads), {},
        orvanta::AsrModels::loadVocabulary(arguments.models / repository::vocabularyFile),
        orvanta::AsrModelVersion::v3 };
}

// The kernel keeps the peak resident size; writing 5 to clear_refs starts it afresh.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The wall-clock time in which some network was running (the encoder of
// one window runs while the previous window decodes; that time counts
// once), the feature frames the encoder was given, and each graph's runs.
struct NetworkFigures {
    std::chrono::nanoseconds time { 0 };
    std::int64_t encoderFrames = 0;
    std::map<std::string, platform::OnnxGraph::Statistics> graphs;
};

NetworkFigures networkFigures()
{
    NetworkFigures figures;
    figures.time = platform::OnnxGraph::busyTime();
    for (const auto& [file, statistics] : platform::OnnxGraph::allStatistics()) {
        const auto name = file.filename().string();
        if (name.starts_with("encoder"))
            figures.encoderFrames += statistics.firstInputSteps;
        figures.graphs[name] = statistics;
    }
    return figures;
}

nlohmann::json graphFigures(const NetworkFigures& before, const NetworkFigures& after)
{
    auto graphs = nlohmann::json::object();
    for (const auto& [name, statistics] : after.graphs) {
        const auto earlier = before.graphs.contains(name) ? before.graphs.at(name) : platform::OnnxGraph::Statistics {};
        graphs[name] = { { "runs", statistics.runs - earlier.runs },
            { "s", std::chrono::duration<double>(statistics.runTime - earlier.runTime).count() } };
    }
    return graphs;
}

// The encoder's share of a file: its own wall-clock time inside ONNX
// Runtime, and with a bare session, that session's time on the same
// features (single passes only: long audio goes through windows).
class EncoderFloor {
public:
    EncoderFloor(const Arguments& arguments, std::shared_ptr<platform::CompiledModel> preprocessor)
        : m_preprocessor(std::move(preprocessor))
    {
        if (!arguments.bareEncoder)
            return;
        const auto manifest
            = platform::ModelManifest::read(arguments.models / orvanta::RecognitionRepository::encoderFile);
        if (manifest.graph)
            m_bare.emplace(*manifest.graph, arguments.threads.value_or(platform::availablePhysicalCores()));
    }

    std::optional<double> bareSeconds(const std::vector<float>& samples)
    {
        const auto count = static_cast<std::int64_t>(samples.size());
        if (!m_bare || count > orvanta::ASRConstants::passSamples)
            return std::nullopt;
        auto signal = platform::MultiArray::zeros(platform::ArrayDataType::float32, { 1, count });
        signal.assign(std::span<const float>(samples));
        auto length = platform::MultiArray::zeros(platform::ArrayDataType::int32, { 1 });
        length.setValue(0, static_cast<double>(count));
        const auto features = m_preprocessor->prediction(
            platform::DictionaryFeatureProvider({ { "audio_signal", signal }, { "audio_length", length } }));
        const auto mel = features.array("mel");
        const auto frames = static_cast<std::int64_t>(features.array("mel_length")->value(0));
        const std::span<const float> values(mel->pointer<float>(), static_cast<size_t>(mel->count()));
        return std::chrono::duration<double>(m_bare->run(values, frames)).count();
    }

private:
    std::shared_ptr<platform::CompiledModel> m_preprocessor;
    std::optional<BareEncoder> m_bare;
};

double encoderSeconds(const nlohmann::json& graphs)
{
    for (const auto& [name, figures] : graphs.items()) {
        if (name.starts_with("encoder"))
            return figures["s"].get<double>();
    }
    return 0;
}

nlohmann::json measure(orvanta::AsrManager& manager, const std::vector<float>& samples)
{
    resetPeakMemory();
    const auto before = networkFigures();
    const auto start = std::chrono::steady_clock::now();
    const auto result = manager.transcribe(samples);
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    const auto after = networkFigures();
    const auto graphs = graphFigures(before, after);
    return { { "text", result.text }, { "audio_s", result.duration }, { "total_s", total.count() },
        { "networks_s", std::chrono::duration<double>(after.time - before.time).count() },
        { "encoder_s", encoderSeconds(graphs) }, { "outside_encoder_s", total.count() - encoderSeconds(graphs) },
        { "feature_frames", after.encoderFrames - before.encoderFrames }, { "peak_rss_mb", peakMemoryMegabytes() },
        { "graphs", graphs } };
}

std::chrono::duration<double, std::milli> processorTime()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Processor time the whole process spends while nothing is transcribed: the
// networks' threads must sleep between dictations.
nlohmann::json measureIdle()
{
    constexpr std::chrono::seconds pause { 1 };
    const auto before = processorTime();
    std::this_thread::sleep_for(pause);
    return { { "idle_s", std::chrono::duration<double>(pause).count() },
        { "idle_cpu_ms", (processorTime() - before).count() } };
}

// A bare session's threads, and those of another program taking turns with
// this one, go on spinning for some tens of milliseconds after their run; a
// pause before each measurement keeps them off the cores it needs.
void settle()
{
    constexpr std::chrono::milliseconds spinningEnds { 300 };
    std::this_thread::sleep_for(spinningEnds);
}

} // namespace

int runTranscribeBenchmark(int argc, char** argv)
{
    const auto arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(
            stderr, "usage: tessivar-bench transcribe [--models DIR] [--threads N] [--bare-encoder] FILE... | -\n");
        return 2;
    }
    try {
        orvanta::AsrManager manager;
        auto models = loadModels(*arguments);
        EncoderFloor floor(*arguments, models.preprocessor);
        manager.initialize(std::move(models));
        // ONNX Runtime plans a graph on its first run; a second of silence
        // pays for that before anything is measured.
        const std::vector<float> silence(16000, 0.0f);
        manager.transcribe(silence);
        floor.bareSeconds(silence);
        const orvanta::AudioConverter converter;
        const auto transcribeFile = [&](const std::filesystem::path& file) {
            const auto samples = converter.resampleAudioFile(file);
            settle();
            auto line = measure(manager, samples);
            settle();
            if (const auto bare = floor.bareSeconds(samples))
                line["bare_encoder_s"] = *bare;
            line["file"] = file.filename().string();
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
        };
        if (arguments->files == std::vector<std::filesystem::path> { "-" }) {
            for (std::string path; std::getline(std::cin, path);)
                transcribeFile(path);
        } else {
            for (const auto& file : arguments->files)
                transcribeFile(file);
        }
        std::printf("%s\n", measureIdle().dump().c_str());

    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessivar-bench transcribe: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace bench
