// Small numeric routines on single-precision vectors for the diarizers:
// normalising speaker embeddings, log-sum-exp over log probabilities, and a
// matrix-vector product. Each allocates only its result; all are pure and
// thread-safe.
#pragma once

#include <span>
#include <vector>

namespace orvanta::VDSPOperations {

// The input scaled to unit length; an empty or all-zero input comes back as
// it is (the divisor never falls below 1e-12).
std::vector<float> l2Normalize(std::span<const float> vector);

// log(Σ exp(xᵢ)), computed around the maximum so that large values do not
// overflow. Negative infinity for an empty input or when every element is -∞.
float logSumExp(std::span<const float> values);

// y = A·x with A given as rows: one value per row; an empty matrix gives an
// empty result. Throws std::invalid_argument when a row's length differs from
// the vector's.
std::vector<float> matrixVectorMultiply(const std::vector<std::vector<float>>& matrix, std::span<const float> vector);

} // namespace orvanta::VDSPOperations
