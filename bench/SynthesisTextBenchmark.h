// The benchmark of the text side of synthesis.
#pragma once

namespace bench {

int runSynthesisTextBenchmark(int argc, char** argv);

} // namespace bench
