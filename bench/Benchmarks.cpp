#include "bench/Benchmarks.h"

#include <vector>

namespace bench {

std::span<const Benchmark> allBenchmarks()
{
    static const std::vector<Benchmark> benchmarks = {};
    return benchmarks;
}

}  // namespace bench
