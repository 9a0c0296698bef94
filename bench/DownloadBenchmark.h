// tessivar-bench download: one large model file from a loopback server through
// the product's file transfer, side by side with curl piped through sha256sum.
#pragma once

namespace bench {

int runDownloadBenchmark(int argc, char** argv);

} // namespace bench
