// The settings of the token-and-duration greedy decoder.
#pragma once

#include <vector>

namespace orvanta {

struct TdtConfig {
    bool includeTokenDuration = true; // carried, read by nothing
    int maxSymbolsPerStep = 10; // tokens at one encoder frame before time moves on
    std::vector<int> durationBins { 0, 1, 2, 3, 4 }; // duration index -> jump in encoder frames
    int blankId = 8192; // 1024 for v2 models
    int boundarySearchFrames = 20; // token positions searched at a streamed chunk's start
    int maxTokensPerChunk = 150; // tokens one decode call may emit
    int consecutiveBlankLimit = 5; // blanks that end the last window's flush

    static const TdtConfig& defaults();
    bool operator==(const TdtConfig&) const = default;
};

inline const TdtConfig& TdtConfig::defaults()
{
    static const TdtConfig config;
    return config;
}

} // namespace orvanta
