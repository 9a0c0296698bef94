#include "bench/Benchmarks.h"

#include <vector>

#include "bench/DownloadBenchmark.h"

namespace bench {

std::span<const Benchmark> allBenchmarks()
{
    static const std::vector<Benchmark> benchmarks = {
        { "download", "a 650 MB model file from loopback, beside curl | sha256sum", runDownloadBenchmark },
    };
    return benchmarks;
}

} // namespace bench
