// Measures batch recognition end to end on real recordings with the real
// networks: how long a transcription takes, how much of it ONNX Runtime
// spends, what the encoder is given and how much memory it all holds.
#pragma once

namespace bench {

// tessivar-bench transcribe [--models DIR] [--threads N] FILE...
// DIR is a repository folder (the product's default one unless given); N the
// encoder's threads (the product's choice unless given). Prints one JSON line
// per file: text, audio_s, total_s, networks_s (wall-clock time in which some
// network ran inside ONNX Runtime), feature_frames (what the encoder was
// given) and peak_rss_mb (the peak resident size during that file).
int runTranscribeBenchmark(int argc, char** argv);

} // namespace bench
