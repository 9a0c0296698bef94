// One finished recording's timings: how long it was, its chunks, how long each
// took to transcribe, the length of the final text and whether a chunk failed.
#pragma once

#include <string>
#include <vector>

#include "Platform/Base/Clock.h"

namespace tessivar {

struct RecordingMetrics {
    std::string id; // upper-case hyphenated UUID
    platform::Clock::WallTime timestamp;
    double totalDuration = 0; // seconds
    int chunkCount = 0;
    std::vector<double> chunkDurations; // seconds, in chunk order
    std::vector<double> transcriptionTimes; // seconds, in chunk order
    int finalTextLength = 0; // characters
    bool hadErrors = false;
    std::vector<std::string> errorMessages;
};

} // namespace tessivar
