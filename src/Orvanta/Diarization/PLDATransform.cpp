/*
 * Checks a list of embeddings, runs one throwaway prediction on zeros, then feeds the list to the
 * model in batches and widens the float answers into rows of doubles. The overload for a single
 * embedding goes through the list overload, so both share the same checks, warm-up and batching.
 * Warm-up and batches alike call predict, which turns a cancelled model run into the diarizer's
 * own error. The score function stands apart and needs no model.
 */
#include "Orvanta/Diarization/PLDATransform.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "Orvanta/Diarization/OfflineDiarizationError.h"
#include "Orvanta/Foundation/ZeroCopyDiarizerFeatureProvider.h"
#include "Platform/Inference/ModelError.h"

namespace orvanta {
namespace {

using platform::ArrayDataType;
using platform::MultiArray;

// The first rows × 128 values of the model's rho output, checked.
std::vector<float> rhoValues(const platform::FeatureProvider& prediction, std::size_t rows)
{
    const auto rho = prediction.array("rho");
    if (!rho)
        throw OfflineDiarizationError::processingFailed("PldaRho model did not produce rho output");
    if (rho->dataType() != ArrayDataType::float32)
        throw OfflineDiarizationError::processingFailed(fmt::format(
            "PldaRho model gave rho as {} values, not 32-bit floats", platform::dataTypeName(rho->dataType())));
    // Only the number of values is compared, not the shape, so rho may come as [n, 128] or with
    // extra dimensions of one.
    const auto wanted = static_cast<std::int64_t>(rows) * PLDATransform::rhoDimension;
    if (rho->count() < wanted)
        throw OfflineDiarizationError::processingFailed(
            fmt::format("PldaRho model gave {} rho values for {} embeddings of {}", rho->count(), rows,
                PLDATransform::rhoDimension));
    // A model may answer with more rows than were asked for, and the resize drops that tail. For 3
    // embeddings, 3 × 128 = 384 values stay.
    auto values = rho->toFloats();
    values.resize(static_cast<std::size_t>(wanted));
    return values;
}

} // namespace

PLDATransform::PLDATransform(std::shared_ptr<const platform::CompiledModel> pldaRhoModel, std::vector<double> psi)
    : m_pldaRhoModel(std::move(pldaRhoModel))
    , m_psi(std::move(psi))
    , m_memoryOptimizer(std::make_shared<ANEMemoryOptimizer>())
{
}

std::vector<std::vector<double>> PLDATransform::transform(
    const std::vector<std::vector<float>>& embeddings, std::stop_token stopToken) const
{
    if (embeddings.empty())
        return {};
    // transformBatch copies each embedding whole into a row of 256 floats, so a longer one would
    // run into the next row and a shorter one would leave part of its row unset.
    for (const auto& embedding : embeddings)
        if (static_cast<std::int64_t>(embedding.size()) != embeddingDimension)
            throw OfflineDiarizationError::invalidConfiguration(
                fmt::format("Expected {}-dim embeddings, got {}", embeddingDimension, embedding.size()));
    performWarmup(stopToken);
    std::vector<std::vector<double>> rows;
    rows.reserve(embeddings.size());
    const std::span all(embeddings);
    // For 70 embeddings the batches start at 0, 32 and 64 and hold 32, 32 and 6 rows. Appending
    // them in this order keeps row i of the result matched to embedding i.
    for (std::size_t first = 0; first < all.size(); first += maxBatchSize) {
        if (stopToken.stop_requested())
            throw OfflineDiarizationError::cancelled();
        auto batch = transformBatch(all.subspan(first, std::min(maxBatchSize, all.size() - first)), stopToken);
        std::move(batch.begin(), batch.end(), std::back_inserter(rows));
    }
    return rows;
}

std::vector<double> PLDATransform::transform(std::span<const float> embedding, std::stop_token stopToken) const
{
    if (static_cast<std::int64_t>(embedding.size()) != embeddingDimension)
        throw OfflineDiarizationError::invalidConfiguration(
            fmt::format("Expected {}-dim embedding, got {}", embeddingDimension, embedding.size()));
    const std::vector<std::vector<float>> batch { std::vector<float>(embedding.begin(), embedding.end()) };
    auto rows = transform(batch, stopToken);
    return rows.empty() ? std::vector<double>() : std::move(rows.front());
}

double PLDATransform::score(std::span<const double> first, std::span<const double> second)
{
    if (static_cast<std::int64_t>(first.size()) != rhoDimension || second.size() != first.size())
        return 0.0;
    // The 0.0 start value makes the sum run in double; an integer 0 would cut each partial sum to
    // a whole number.
    const double dot = std::inner_product(first.begin(), first.end(), second.begin(), 0.0);
    const double norms = std::sqrt(std::inner_product(first.begin(), first.end(), first.begin(), 0.0))
        * std::sqrt(std::inner_product(second.begin(), second.end(), second.begin(), 0.0));
    // A zero vector has norm 0, and dividing by it would give NaN. Otherwise a dot product of 4
    // with norms 2 and 4 gives 4 / 8 = 0.5.
    return norms > 0.0 ? dot / norms : 0.0;
}

platform::DictionaryFeatureProvider PLDATransform::predict(
    const MultiArray& embeddings, std::stop_token stopToken) const
{
    const ZeroCopyDiarizerFeatureProvider input({ { "embeddings", embeddings } });
    try {
        return m_pldaRhoModel->prediction(input, {}, std::move(stopToken));
    } catch (const platform::ModelError& error) {
        // Only the cancelled kind is translated. The bare throw passes other model errors on with
        // their type and details intact.
        if (error.kind() == platform::ModelError::Kind::cancelled)
            throw OfflineDiarizationError::cancelled();
        throw;
    }
}

// The answer is thrown away and a failure is only logged, so a failed warm-up does not end the
// transform. A stop request that arrives here is seen again by the check ahead of the first batch.
void PLDATransform::performWarmup(std::stop_token stopToken) const
{
    try {
        auto zeros
            = m_memoryOptimizer->getPooledBuffer(fmt::format("offline_plda_warmup_embedding_{}", embeddingDimension),
                { 1, embeddingDimension }, ArrayDataType::float32);
        // The buffer comes from a pool under a fixed key, so the zeros are written on each call
        // instead of relying on what it held before.
        std::fill_n(zeros.pointer<float>(), embeddingDimension, 0.0f);
        predict(zeros, std::move(stopToken));
    } catch (const std::exception& error) {
        m_logger.debug(fmt::format("PLDA warmup skipped due to error: {}", error.what()));
    }
}

std::vector<std::vector<double>> PLDATransform::transformBatch(
    std::span<const std::vector<float>> batch, std::stop_token stopToken) const
{
    auto input = m_memoryOptimizer->createAlignedArray(
        { static_cast<std::int64_t>(batch.size()), embeddingDimension }, ArrayDataType::float32);
    // Rows are placed by the array's own stride, since an aligned array may leave a gap between
    // them. With a stride of 256, row 2 starts at float 512; a wider stride moves it further on.
    for (std::size_t row = 0; row < batch.size(); ++row)
        std::copy(batch[row].begin(), batch[row].end(),
            input.pointer<float>() + static_cast<std::int64_t>(row) * input.strides()[0]);
    const auto values = rhoValues(predict(input, std::move(stopToken)), batch.size());
    std::vector<std::vector<double>> rows(batch.size());
    for (std::size_t row = 0; row < batch.size(); ++row) {
        // The rho values lie packed, so row 2 covers values 256 to 383; assign widens them to
        // double.
        const auto first = values.begin() + static_cast<std::ptrdiff_t>(row) * rhoDimension;
        rows[row].assign(first, first + rhoDimension);
    }
    return rows;
}

} // namespace orvanta
