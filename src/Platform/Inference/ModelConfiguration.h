// How a compiled model is to run. The compute units keep the names that model
// folders and callers use; on this platform every unit is the processor, and
// what matters is how many threads a graph may take.
#pragma once

#include <map>
#include <string>

#include "Platform/Inference/MultiArray.h"

namespace platform {

enum class ComputeUnits { cpuOnly = 0, cpuAndGPU = 1, all = 2, cpuAndNeuralEngine = 3 };

struct ModelConfiguration {
    ComputeUnits computeUnits = ComputeUnits::all;
    bool allowLowPrecisionAccumulationOnGPU = false;
    // Threads of one graph run; 0 lets the adapter choose (the physical cores
    // that the process may use, or stepNetworkThreads() for graphs run once
    // per token).
    int threads = 0;
};

// How one prediction runs.
struct PredictionOptions {
    // Arrays that the prediction writes its outputs into, by output name,
    // instead of allocating new ones.
    std::map<std::string, MultiArray> outputBackings;
    // Hand the memory that the prediction worked in back to the system when it
    // ends, rather than keeping it for the next one: for the last prediction
    // before a pause of unknown length.
    bool releaseWorkingMemory = false;
};

// The physical cores this process may run on (at least one).
int availablePhysicalCores();

// Threads for a graph that runs once per token (the prediction and joint
// networks): up to four of the physical cores. Their weights (6 to 27 MB)
// come from memory at every step, and four threads fetch them in about
// half the time of one; more only wait on one another.
int stepNetworkThreads();

} // namespace platform
