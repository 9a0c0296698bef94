// Measures batch recognition end to end on real recordings with the real
// networks: how long a transcription takes, how much of it ONNX Runtime
// spends, what the encoder is given and how much memory it all holds.
#pragma once

namespace bench {

// tessivar-bench transcribe [--models DIR] [--threads N] [--bare-encoder] FILE... | -
// DIR is a repository folder (the product's default one unless given); N the
// encoder's threads (the product's choice unless given). With "-" the paths
// come one a line from standard input, so that another program can take
// turns with it. Prints one JSON line per file: text, audio_s, total_s,
// networks_s (wall-clock time in which some network ran inside ONNX Runtime),
// outside_encoder_s (total_s less the encoder's run), feature_frames (what
// the encoder was given) and peak_rss_mb (the peak resident size during that
// file); with --bare-encoder also bare_encoder_s, the encoder graph's time in
// a bare ONNX Runtime session on the same features, run right after.
int runTranscribeBenchmark(int argc, char** argv);

} // namespace bench
