// The model browser benchmark.
#pragma once

namespace bench {

int runModelBrowserBenchmark(int argc, char** argv);

} // namespace bench
