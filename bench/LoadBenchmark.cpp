/*
 * Times graph loads in forked children and prints one JSON line of medians and fastest times per
 * graph. The arguments become a run count and a list of graphs; a graph gets one uncounted load of
 * either kind, then alternating counted ones. A child sends its milliseconds back through a pipe
 * as a raw double, negative for a failed load. The parent itself must not load a graph, since
 * later children would inherit its warm memory.
 */
#include "bench/LoadBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Platform/Inference/ModelConfiguration.h"
#include "Platform/Inference/OnnxGraph.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Optimization = platform::OnnxGraph::Optimization;

struct Arguments {
    int runs = 5;
    std::vector<fs::path> graphs;
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    for (int index = 0; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // A --runs with nothing after it falls through to the next test and is refused like an
        // unknown option.
        if (argument == "--runs" && index + 1 < argc)
            arguments.runs = std::stoi(argv[++index]);
        else if (argument.starts_with("--"))
            return std::nullopt;
        else
            arguments.graphs.emplace_back(argument);
    }
    if (arguments.graphs.empty() || arguments.runs < 1)
        return std::nullopt;
    return arguments;
}

// Loads the graph in a child of this process, which has loaded nothing, so
// that the child pays for every page it fills as a starting program does.
// The milliseconds of the load, or nothing when it failed.
std::optional<double> loadInChild(const fs::path& graph, Optimization optimization)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        double milliseconds = -1;
        try {
            const auto start = std::chrono::steady_clock::now();
            platform::OnnxGraph::load(graph, platform::availablePhysicalCores(), optimization);
            milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tessivar-bench load: %s\n", error.what());
        }
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be printed a second time.
        const bool written = ::write(channel[1], &milliseconds, sizeof milliseconds) == sizeof milliseconds;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    double milliseconds = -1;
    // The parent has closed its own writing end by now, so a child that dies without an answer
    // gives end of file here instead of an endless wait. After a failed fork, child is -1 and both
    // the read and the wait are skipped.
    const bool read = child > 0 && ::read(channel[0], &milliseconds, sizeof milliseconds) == sizeof milliseconds;
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    if (!read || milliseconds < 0)
        return std::nullopt;
    return milliseconds;
}

// Sorts a copy, so the caller's order survives. Needs at least one value, which the refusal of
// runs below 1 ensures. An even number gives the upper of the two middle values: 4, 5, 7, 9 yields
// 7.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::optional<nlohmann::json> measure(const fs::path& graph, int runs)
{
    // The uncounted loads fill the page cache and make the saved form; then
    // the ways alternate, so that both see the machine in the same state.
    if (!loadInChild(graph, Optimization::eachLoad) || !loadInChild(graph, Optimization::savedBeside))
        return std::nullopt;
    std::vector<double> atLoad;
    std::vector<double> saved;
    for (int round = 0; round < runs; ++round) {
        const auto atLoadTime = loadInChild(graph, Optimization::eachLoad);
        const auto savedTime = loadInChild(graph, Optimization::savedBeside);
        if (!atLoadTime || !savedTime)
            return std::nullopt;
        atLoad.push_back(*atLoadTime);
        saved.push_back(*savedTime);
    }
    return nlohmann::json { { "graph", graph.string() }, { "bytes", fs::file_size(graph) },
        { "optimised_at_load_ms", median(atLoad) }, { "saved_form_ms", median(saved) },
        { "optimised_at_load_fastest_ms", *std::min_element(atLoad.begin(), atLoad.end()) },
        { "saved_form_fastest_ms", *std::min_element(saved.begin(), saved.end()) }, { "runs", runs } };
}

} // namespace

int runLoadBenchmark(int argc, char** argv)
{
    const auto arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: tessivar-bench load [--runs N] GRAPH...\n");
        return 2;
    }
    for (const auto& graph : arguments->graphs) {
        const auto figures = measure(graph, arguments->runs);
        if (!figures)
            return 1;
        std::printf("%s\n", figures->dump().c_str());
        // Pushed out before the next graph's forks, so the line shows up early and no child
        // inherits it in a buffer.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace bench
