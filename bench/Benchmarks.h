// The table of benchmarks that tessivar-bench knows.
#pragma once

#include <span>
#include <string_view>

namespace bench {

struct Benchmark {
    std::string_view name;
    std::string_view summary;
    int (*run)(int argc, char** argv);
};

std::span<const Benchmark> allBenchmarks();

} // namespace bench
