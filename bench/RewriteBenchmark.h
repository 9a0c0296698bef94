// tessivar-bench rewrite: persona rewrites through the OpenRouter path
// against a loopback service.
#pragma once

namespace bench {

int runRewriteBenchmark(int argc, char** argv);

} // namespace bench
