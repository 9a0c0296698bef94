/*
 * Times one spoken rendering of a text file and prints the figures as a single JSON line. The
 * arguments are parsed first, then the models are loaded and the manager initialized, so neither
 * counts towards the timed call. Counters for wall clock, processor and graph time are read before
 * and after that call and subtracted, while a log capture notes when the first chunk is done. A
 * bad command line returns 2, an exception during measuring 1.
 */
#include "bench/SynthesizeBenchmark.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include "Orvanta/Hub/DownloadUtils.h"
#include "Orvanta/Synthesis/TtSManager.h"
#include "Platform/Base/Files.h"
#include "Platform/Base/Log.h"
#include "Platform/Inference/ModelConfiguration.h"
#include "Platform/Inference/OnnxGraph.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Arguments {
    std::string voice = "af_heart";
    float speed = 1.0f;
    int threads = 0;
    std::filesystem::path text;
    std::filesystem::path output;
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    std::vector<std::filesystem::path> files;
    for (int index = 0; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // An option given last, without its value, matches none of the value branches and falls
        // through to the "--" test, so it ends in the usage message.
        const bool hasValue = index + 1 < argc;
        if (argument == "--voice" && hasValue)
            arguments.voice = argv[++index];
        else if (argument == "--speed" && hasValue)
            arguments.speed = std::stof(argv[++index]);
        else if (argument == "--threads" && hasValue)
            arguments.threads = std::stoi(argv[++index]);
        else if (argument.starts_with("--"))
            return std::nullopt;
        else
            files.emplace_back(argument);
    }
    // Exactly two paths are needed, the text first and the output second; options may stand
    // before, between or after them.
    if (files.size() != 2 || arguments.threads < 0)
        return std::nullopt;
    arguments.text = files[0];
    arguments.output = files[1];
    return arguments;
}

// The processor time of all the threads of this process.
std::chrono::duration<double> processorTime()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Whole seconds plus microseconds: 2 s and 500000 µs give 2.5. User and system time are added,
    // so with several busy threads the result can grow faster than the wall clock.
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return std::chrono::duration<double>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

double peakMemoryMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel gives this peak in kB, so 524288 becomes 512. The six characters skipped are
        // the label; stod passes over the blanks after it and stops before the unit. Without such
        // a line the result is 0.
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The product's loader, with the graph's threads set when asked.
orvanta::TtsModels loadModels(int threads)
{
    // Only the loadModel step differs here: it overwrites the thread count of each configuration
    // it is handed, 0 included, before loading the bundle.
    orvanta::DownloadUtils loader({ .session = orvanta::DownloadUtils::sharedSession(),
        .loadModel =
            [threads](const std::filesystem::path& bundle, platform::ModelConfiguration configuration) {
                configuration.threads = threads;
                return platform::CompiledModel::load(bundle, configuration);
            },
        .sleep = orvanta::DownloadUtils::sleepFor });
    return orvanta::TtsModels::download(loader, std::nullopt);
}

nlohmann::json measure(const Arguments& arguments)
{
    const orvanta::TtsModels models = loadModels(arguments.threads);
    orvanta::TtSManager manager(arguments.voice, 0, std::make_shared<orvanta::KokoroModelCache>());
    manager.initialize(models);
    const std::string text = platform::readFile(arguments.text);

    // Each chunk's prediction ends with its "Audio range" line.
    std::atomic<Clock::rep> firstAudio { 0 };
    // Installed after initialize, so lines logged while the models load cannot be taken for the
    // first chunk.
    platform::LogCapture capture(
        [&](const platform::LogRecord& record) {
            if (record.category == "KokoroSynthesizer" && record.message.starts_with("Audio range")) {
                Clock::rep none = 0;
                // The exchange succeeds only while the value is still 0, so later chunks leave the
                // first time in place; being atomic, it holds whichever thread logs.
                firstAudio.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
            }
        },
        platform::LogLevel::info);
    const auto busyBefore = platform::OnnxGraph::busyTime();
    const auto processorBefore = processorTime();
    const auto start = Clock::now();
    const auto result = manager.synthesizeDetailed(text, arguments.voice, arguments.speed);
    const std::chrono::duration<double> total = Clock::now() - start;
    const auto processor = processorTime() - processorBefore;
    const std::chrono::duration<double> networks = platform::OnnxGraph::busyTime() - busyBefore;
    // Written once all the clocks are read, so disk time stays out of the figures.
    platform::writeFileAtomically(arguments.output, result.audio);

    // The chunks' own audio before they are joined: what the network computed.
    size_t renderedSamples = 0;
    for (const auto& chunk : result.chunks)
        renderedSamples += chunk.samples.size();
    const auto firstAt = Clock::time_point(Clock::duration(firstAudio.load()));
    // Takes off the 44 header bytes, then counts two bytes a sample at 24000 a second: 96044 bytes
    // make 48000 samples, or 2 s.
    return { { "audio_s", static_cast<double>((result.audio.size() - 44) / 2) / 24000.0 }, { "total_s", total.count() },
        { "networks_s", networks.count() }, { "rendered_s", static_cast<double>(renderedSamples) / 24000.0 },
        { "first_audio_s", std::chrono::duration<double>(firstAt - start).count() },
        { "processor_s", processor.count() }, { "chunks", result.chunks.size() }, { "threads", arguments.threads },
        { "cores", platform::availablePhysicalCores() }, { "peak_rss_mb", peakMemoryMegabytes() } };
}

} // namespace

int runSynthesizeBenchmark(int argc, char** argv)
{
    const auto arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(
            stderr, "usage: tessivar-bench synthesize [--voice V] [--speed S] [--threads N] TEXT_FILE OUT.wav\n");
        return 2;
    }
    try {
        std::printf("%s\n", measure(*arguments).dump().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessivar-bench synthesize: %s\n", error.what());
        return 1;
    }
}

} // namespace bench
