// Measures the offline diarization kernels: the variational-Bayes refinement
// at the size of a long meeting, and the streaming of an audio file into a
// disk-backed sample source.
#pragma once

namespace bench {

// tessivar-bench vbx [--frames T] [--dimension D] [--speakers K] [--iterations N]:
// the refinement on T frames of D values and K speakers, N iterations
// (10,000, 128, 20 and 20 by default); one JSON line with the median of five runs.
int runVBxBenchmark(int argc, char** argv);

// tessivar-bench convert-audio [FILE]: streams FILE (by default a two-hour
// 44.1 kHz stereo FLAC made with sox in the temporary folder) into a
// disk-backed source at 16 kHz and reads every sample back; one JSON line
// with the time and the largest rise of the process's anonymous memory.
int runConvertAudioBenchmark(int argc, char** argv);

} // namespace bench
