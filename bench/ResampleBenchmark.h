// Measures how fast microphone blocks are converted to 16 kHz mono.
#pragma once

namespace bench {

// tessivar-bench resample [AUDIO-FILE]: speech at 44.1 and 48 kHz stereo in
// 1024-frame blocks; prints one JSON line per source rate.
int runResampleBenchmark(int argc, char** argv);

} // namespace bench
