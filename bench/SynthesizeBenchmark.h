// Measures speech synthesis end to end on the real Kokoro graph: how long a
// text takes to become a WAV, how much of it ONNX Runtime spends, when the
// first chunk's audio exists, and how much memory it all holds.
#pragma once

namespace bench {

// tessivar-bench synthesize [--voice V] [--speed S] [--threads N] TEXT_FILE OUT.wav
// Uses the product's default models (downloaded into the synthesis cache
// when missing) and writes the WAV. Prints one JSON line: audio_s, total_s
// (the synthesis call, models loaded and warmed beforehand), networks_s
// (wall-clock time in which the graph ran), first_audio_s (when the first
// chunk's samples were ready), processor_s (the processor time of all the
// threads meanwhile) and peak_rss_mb.
int runSynthesizeBenchmark(int argc, char** argv);

} // namespace bench
