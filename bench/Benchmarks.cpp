/*
 * Keeps one table that ties each benchmark's name and summary to the function that runs it, and
 * lends it out as a read-only view. Two of the entries, vbx and convert-audio, come from the same
 * header.
 */
#include "bench/Benchmarks.h"

#include "bench/AppBenchmark.h"
#include "bench/DiarizationBenchmark.h"
#include "bench/DownloadBenchmark.h"
#include "bench/HistoryBenchmark.h"
#include "bench/LoadBenchmark.h"
#include "bench/ModelBrowserBenchmark.h"
#include "bench/ResampleBenchmark.h"
#include "bench/RewriteBenchmark.h"
#include "bench/SettingsBenchmark.h"
#include "bench/SynthesisTextBenchmark.h"
#include "bench/SynthesizeBenchmark.h"
#include "bench/TranscribeBenchmark.h"

#include <vector>

namespace bench {

// Gives a view into the table without copying it. The table is built on the first call, and C++
// makes that initialisation happen once even with several threads calling.
std::span<const Benchmark> allBenchmarks()
{
    // Being static and const, the vector never reallocates, so the span and the names in it stay
    // valid after the return. The app entry's name is also used by its own benchmark, which starts
    // this executable again with the word "app" followed by --bare-load; renaming the entry means
    // changing that call too.
    static const std::vector<Benchmark> benchmarks = {
        { "resample", "microphone blocks from 44.1 and 48 kHz stereo to 16 kHz mono", runResampleBenchmark },
        { "transcribe", "recordings through the recogniser, end to end, on the real networks", runTranscribeBenchmark },
        { "history", "lists 10,000 history files against cat of them", runHistoryBenchmark },
        { "model-browser", "a catalogue of 1,000 models in the model browser: first paint, a keystroke in search",
            runModelBrowserBenchmark },
        { "download", "a 650 MB model file from loopback, beside curl | sha256sum", runDownloadBenchmark },
        { "app", "the tessivar program from the outside: launch, shortcut, paste, popover, idle", runAppBenchmark },
        { "load", "large graphs loaded in fresh processes, optimised at the load and from their saved form",
            runLoadBenchmark },
        { "synthesis-text", "preprocesses and chunks a text for synthesis, and ten times it",
            runSynthesisTextBenchmark },
        { "synthesize", "a text file through the synthesiser to a WAV, on the real Kokoro graph",
            runSynthesizeBenchmark },
        { "vbx", "speaker refinement of 10,000 embeddings, 20 speakers, beside NumPy", runVBxBenchmark },
        { "convert-audio", "a two-hour file streamed into a disk-backed sample source", runConvertAudioBenchmark },
        { "rewrite", "persona rewrites against a loopback service: time added, a 20,000-word text",
            runRewriteBenchmark },
        { "settings", "the settings window over 10,000 history records: open, History tab, search",
            runSettingsBenchmark },
    };
    return benchmarks;
}

} // namespace bench
