// The result of the variational-Bayes refinement of a speaker clustering:
// responsibilities per frame, speaker weights, hard labels and the evidence
// lower bound of each iteration.
#pragma once

#include <vector>

namespace orvanta {

struct VBxOutput {
    std::vector<std::vector<double>> gamma; // frames × speakers; each row sums to 1
    std::vector<double> pi; // speaker weights, summing to 1
    std::vector<std::vector<int>> hardClusters; // one list: each frame's most responsible speaker
    std::vector<std::vector<double>> centroids; // left to the caller
    int numClusters = 0;
    std::vector<double> elbos; // one per iteration run
};

} // namespace orvanta
