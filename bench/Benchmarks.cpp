#include "bench/Benchmarks.h"

#include "bench/HistoryBenchmark.h"

#include <vector>

namespace bench {

std::span<const Benchmark> allBenchmarks()
{
    static const std::vector<Benchmark> benchmarks = {
        { "history", "lists 10,000 history files against cat of them", runHistoryBenchmark },
    };
    return benchmarks;
}

} // namespace bench
