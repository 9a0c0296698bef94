// The settings window benchmark.
#pragma once

namespace bench {

int runSettingsBenchmark(int argc, char** argv);

} // namespace bench
