#include "bench/Benchmarks.h"

#include "bench/HistoryBenchmark.h"

#include <vector>

#include "bench/ResampleBenchmark.h"

namespace bench {

std::span<const Benchmark> allBenchmarks()
{
    static const std::vector<Benchmark> benchmarks = {
        { "resample", "microphone blocks from 44.1 and 48 kHz stereo to 16 kHz mono", runResampleBenchmark },
        { "history", "lists 10,000 history files against cat of them", runHistoryBenchmark },
    };
    return benchmarks;
}

} // namespace bench
