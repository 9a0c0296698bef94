// Projects 256-value speaker embeddings into the 128-value PLDA space ("rho")
// in which the variational-Bayes clustering works, through the caller's PLDA
// projection model, and carries that model's per-dimension speaker variance
// psi for the clustering. Copies share the model and the warm-up buffer; the
// transform has no lock of its own, so use it from one thread at a time.
#pragma once

#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "Orvanta/Foundation/ANEMemoryOptimizer.h"
#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Inference/CompiledModel.h"

namespace orvanta {

class PLDATransform {
public:
    static constexpr std::int64_t embeddingDimension = 256;
    static constexpr std::int64_t rhoDimension = 128;
    static constexpr std::size_t maxBatchSize = 32;

    // The model takes "embeddings", f32 [n, 256] with n from 1 to 32, and
    // gives "rho", n × 128 32-bit floats in row order.
    PLDATransform(std::shared_ptr<const platform::CompiledModel> pldaRhoModel, std::vector<double> psi);

    const std::vector<double>& psi() const { return m_psi; }
    const std::vector<double>& phiParameters() const { return m_psi; }

    // One row of 128 values per embedding, in order, run in batches of up to
    // 32. Throws OfflineDiarizationError: invalidConfiguration for an
    // embedding without 256 values (before any model run), processingFailed
    // when the model gives no rho of 32-bit floats for every row, cancelled
    // when stopToken is triggered; the model's own errors pass through.
    std::vector<std::vector<double>> transform(
        const std::vector<std::vector<float>>& embeddings, std::stop_token stopToken = {}) const;
    std::vector<double> transform(std::span<const float> embedding, std::stop_token stopToken = {}) const;

    // The cosine of two rho vectors of 128 values; 0 for other lengths and
    // for a zero vector. psi plays no part.
    static double score(std::span<const double> first, std::span<const double> second);

private:
    platform::DictionaryFeatureProvider predict(
        const platform::MultiArray& embeddings, std::stop_token stopToken) const;
    void performWarmup(std::stop_token stopToken) const;
    std::vector<std::vector<double>> transformBatch(
        std::span<const std::vector<float>> batch, std::stop_token stopToken) const;

    std::shared_ptr<const platform::CompiledModel> m_pldaRhoModel;
    std::vector<double> m_psi;
    std::shared_ptr<ANEMemoryOptimizer> m_memoryOptimizer;
    AppLogger m_logger { "OfflinePLDA" };
};

} // namespace orvanta
