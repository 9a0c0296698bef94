// Refines the agglomerative speaker clustering of the offline diarizer by
// variational-Bayes inference over PLDA-projected embeddings (rho vectors): a
// Bayesian mixture of speakers with per-speaker weights and no transitions
// between neighbouring embeddings. It never drops a speaker: π keeps the K
// entries of the warm start even when some weights fall to nearly 0.
//
// Cost per iteration, T frames of D values and K speakers: two T×K×D matrix
// products and K exponentials per frame. All work arrays are allocated once
// before iterating. Holds no state between calls; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Orvanta/Diarization/OfflineDiarizerConfig.h"
#include "Orvanta/Diarization/PLDATransform.h"
#include "Orvanta/Diarization/VBxOutput.h"
#include "Orvanta/Foundation/AppLogger.h"

namespace orvanta {

class VBxClustering {
public:
    struct Inference {
        std::vector<double> gamma; // T × K, row-major
        std::vector<double> pi; // K
        std::vector<double> elbos; // one per iteration run
    };

    VBxClustering(const OfflineDiarizerConfig& config, PLDATransform pldaTransform)
        : m_config(config)
        , m_pldaTransform(std::move(pldaTransform))
    {
    }

    // Responsibilities, weights, hard labels and ELBOs for rho vectors warm
    // started from one agglomerative label per row (rows without a label start
    // uniform). Each distinct label is a speaker of its own, whatever its value:
    // speaker k is the k-th smallest label. Empty input gives an empty output. Throws
    // OfflineDiarizationError (processingFailed) for rows of unequal length
    // and for more labels than rows; nothing else fails.
    VBxOutput refine(
        const std::vector<std::vector<double>>& rhoFeatures, const std::vector<int>& initialClusters) const;

    // The inference itself on flat row-major arrays: features T × D, phi D,
    // initialGamma T × K. initSmoothing ≥ 0 softens each warm-start row to
    // softmax(initSmoothing · row). Throws OfflineDiarizationError (processingFailed) when T,
    // K or D exceed 32-bit sizes or the arrays do not have these lengths.
    static Inference runVBx(std::span<const double> features, std::int64_t frameCount, std::int64_t dimension,
        std::span<const double> phi, std::span<const double> initialGamma, std::int64_t speakerCount, int maxIterations,
        double epsilon, double Fa, double Fb, double initSmoothing);

private:
    std::vector<double> phiFor(std::size_t dimension) const;
    // The number of distinct labels, at least 1; logs their histogram.
    int speakerCount(const std::vector<int>& initialClusters) const;
    // Each label's speaker, 0 to K-1, distinct labels taking them in ascending order.
    static std::vector<int> denseLabels(const std::vector<int>& initialClusters);
    // One-hot rows from labels numbered 0 to speakers-1.
    static std::vector<double> warmStart(const std::vector<int>& labels, std::size_t frames, int speakers);
    static VBxOutput makeOutput(Inference inference, std::size_t frames, int speakers);
    void checkShape(const std::vector<std::vector<double>>& rhoFeatures, const std::vector<int>& initialClusters) const;

    OfflineDiarizerConfig m_config;
    PLDATransform m_pldaTransform;
    AppLogger m_logger { "OfflineVBx" };
};

} // namespace orvanta
