// tessivar-bench: the developers' benchmarks. Each subcommand measures one
// capability on real input and prints its figures as JSON lines.
#include <cstdio>
#include <string_view>

#include "bench/Benchmarks.h"

int main(int argc, char** argv)
{
    if (argc >= 2) {
        for (const auto& benchmark : bench::allBenchmarks()) {
            if (benchmark.name == std::string_view(argv[1]))
                return benchmark.run(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "usage: tessivar-bench COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const auto& benchmark : bench::allBenchmarks())
        std::fprintf(stderr, "  %-12s %s\n", benchmark.name.data(), benchmark.summary.data());
    return 2;
}
