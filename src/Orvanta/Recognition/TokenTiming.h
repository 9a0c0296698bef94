// One recognised token with its place in time and its probability.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

struct TokenTiming {
    std::string token; // the vocabulary piece, word marks replaced by spaces
    std::int64_t tokenId;
    double startTime; // seconds from the start of the audio
    double endTime; // seconds, after startTime
    float confidence; // 0 to 1
};

} // namespace orvanta
