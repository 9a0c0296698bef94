// The history listing benchmark.
#pragma once

namespace bench {

int runHistoryBenchmark(int argc, char** argv);

} // namespace bench
