#include "Orvanta/Foundation/VDSPOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <Eigen/Core>
#include <fmt/format.h>

namespace orvanta::VDSPOperations {
namespace {

using ConstVectorMap = Eigen::Map<const Eigen::VectorXf>;

ConstVectorMap asEigen(std::span<const float> values)
{
    return ConstVectorMap(values.data(), static_cast<Eigen::Index>(values.size()));
}

constexpr float smallestNorm = 1e-12f;

} // namespace

std::vector<float> l2Normalize(std::span<const float> vector)
{
    if (vector.empty())
        return {};
    // Summing the squares in double keeps the norm of large finite vectors
    // from overflowing to infinity, which would scale everything to zero.
    const double squaredNorm = asEigen(vector).cast<double>().squaredNorm();
    const float scale = 1.0f / std::max(static_cast<float>(std::sqrt(squaredNorm)), smallestNorm);
    std::vector<float> result(vector.size());
    Eigen::Map<Eigen::VectorXf>(result.data(), static_cast<Eigen::Index>(result.size())) = asEigen(vector) * scale;
    return result;
}

float logSumExp(std::span<const float> values)
{
    if (values.empty())
        return -std::numeric_limits<float>::infinity();
    float maximum = values.front();
    for (const float value : values.subspan(1))
        if (maximum < value)
            maximum = value;
    // Around an infinite maximum every difference is infinite or undefined;
    // the answer is the maximum itself (all -∞ gives -∞, any +∞ gives +∞).
    if (std::isinf(maximum))
        return maximum;
    const float sum = (asEigen(values).array() - maximum).exp().sum();
    return maximum + std::log(sum);
}

std::vector<float> matrixVectorMultiply(const std::vector<std::vector<float>>& matrix, std::span<const float> vector)
{
    std::vector<float> result(matrix.size(), 0.0f);
    const auto x = asEigen(vector);
    for (std::size_t row = 0; row < matrix.size(); ++row) {
        if (matrix[row].size() != vector.size())
            throw std::invalid_argument(
                fmt::format("Row {} has {} values for a vector of {}", row, matrix[row].size(), vector.size()));
        result[row] = asEigen(matrix[row]).dot(x);
    }
    return result;
}

} // namespace orvanta::VDSPOperations
