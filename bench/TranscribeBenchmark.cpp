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

#include <nlohmann/json.hpp>

#include "Orvanta/Foundation/AudioConverter.h"
#include "Orvanta/Recognition/AsrManager.h"
#include "Orvanta/Recognition/RecognitionRepository.h"
#include "Platform/Inference/OnnxGraph.h"

namespace bench {
namespace {

struct Arguments {
    std::filesystem::path models = orvanta::AsrModels::defaultCacheDirectory();
    std::optional<int> threads;
    std::vector<std::filesystem::path> files;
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
// loaded with that many encoder threads (the decoder and joint keep theirs).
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
    return { bundle(repository::encoderFile, *arguments.threads), bundle(repository::preprocessorFile, 0),
        bundle(repository::decoderFile, 0), bundle(repository::jointFile, 0), {},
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

nlohmann::json measure(orvanta::AsrManager& manager, const std::vector<float>& samples)
{
    resetPeakMemory();
    const auto before = networkFigures();
    const auto start = std::chrono::steady_clock::now();
    const auto result = manager.transcribe(samples);
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    const auto after = networkFigures();
    return { { "text", result.text }, { "audio_s", result.duration }, { "total_s", total.count() },
        { "networks_s", std::chrono::duration<double>(after.time - before.time).count() },
        { "feature_frames", after.encoderFrames - before.encoderFrames }, { "peak_rss_mb", peakMemoryMegabytes() },
        { "graphs", graphFigures(before, after) } };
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

} // namespace

int runTranscribeBenchmark(int argc, char** argv)
{
    const auto arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: tessivar-bench transcribe [--models DIR] [--threads N] FILE...\n");
        return 2;
    }
    try {
        orvanta::AsrManager manager;
        manager.initialize(loadModels(*arguments));
        // ONNX Runtime plans a graph on its first run; a second of silence
        // pays for that before anything is measured.
        manager.transcribe(std::vector<float>(16000, 0.0f));
        const orvanta::AudioConverter converter;
        for (const auto& file : arguments->files) {
            auto line = measure(manager, converter.resampleAudioFile(file));
            line["file"] = file.filename().string();
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
        }
        std::printf("%s\n", measureIdle().dump().c_str());

    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessivar-bench transcribe: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace bench
