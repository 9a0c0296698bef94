// Measures how long a large graph takes to load in a fresh process, optimised
// at the load and read from the optimised form saved beside it.
#pragma once

namespace bench {

// tessivar-bench load [--runs N] GRAPH...: each graph loaded N times (5 by
// default) each way, every load in a process of its own (the files in the
// page cache: an uncounted load of each way comes first, and it makes the
// saved form). Prints one JSON line per graph: bytes, optimised_at_load_ms
// and saved_form_ms (the medians), and the fastest of each.
int runLoadBenchmark(int argc, char** argv);

} // namespace bench
