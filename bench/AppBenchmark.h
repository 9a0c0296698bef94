// The tessivar program measured from the outside, on the test desktop.
#pragma once

namespace bench {

// tessivar-bench app [--models DIR] [--speech FILE] [--runs N]
int runAppBenchmark(int argc, char** argv);

} // namespace bench
