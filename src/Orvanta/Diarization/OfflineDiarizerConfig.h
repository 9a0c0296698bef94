// The offline diarizer's settings that its stages read: the analysis windows
// of segmentation, the warm start of the clustering and the limits of the
// variational-Bayes refinement. validate() runs before any model work.
#pragma once

#include <cstdint>

namespace orvanta {

struct OfflineDiarizerConfig {
    struct Segmentation {
        double windowDurationSeconds = 10.0;
        int sampleRate = 16000; // Hz
        double stepRatio = 0.2; // of a window, between window starts
        float speechOnsetThreshold = 0.5f;
        float speechOffsetThreshold = 0.5f;
        double minDurationOn = 0.0; // seconds
        double minDurationOff = 0.0; // seconds
    };
    struct Clustering {
        double warmStartFa = 0.07;
        double warmStartFb = 0.8;
    };
    struct VBx {
        int maxIterations = 20;
        double convergenceTolerance = 0.0001;
    };

    Segmentation segmentation;
    Clustering clustering;
    VBx vbx;

    // windowDurationSeconds × sampleRate, truncated; 0 when that is not a
    // finite number of at least one sample that fits the integer range.
    std::int64_t samplesPerWindow() const;
    // stepRatio × samplesPerWindow(), truncated, and at least 1.
    std::int64_t samplesPerStep() const;

    // Throws OfflineDiarizationError (invalidConfiguration) naming the first
    // setting that cannot work.
    void validate() const;
};

} // namespace orvanta
