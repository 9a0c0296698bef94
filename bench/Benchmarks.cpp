#include "bench/Benchmarks.h"

#include <vector>

#include "bench/ResampleBenchmark.h"
#include "bench/TranscribeBenchmark.h"

namespace bench {

std::span<const Benchmark> allBenchmarks()
{
    static const std::vector<Benchmark> benchmarks = {
        { "resample", "microphone blocks from 44.1 and 48 kHz stereo to 16 kHz mono", runResampleBenchmark },
        { "transcribe", "recordings through the recogniser, end to end, on the real networks", runTranscribeBenchmark },
    };
    return benchmarks;
}

} // namespace bench
