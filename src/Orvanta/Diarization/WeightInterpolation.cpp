/*
 * Builds, for one pair of frame counts, the two source indices and two weights behind each output
 * frame, then applies them as a weighted sum. The constructor does all the index arithmetic and
 * interpolate only reads the four parallel tables, so one object can be applied to many vectors.
 */
#include "Orvanta/Diarization/WeightInterpolation.h"

#include <algorithm>
#include <cmath>

namespace orvanta::WeightInterpolation {

InterpolationCoefficients::InterpolationCoefficients(int inputLength, int outputLength)
    : m_outputLength(std::max(outputLength, 1))
{
    inputLength = std::max(inputLength, 1);
    const auto count = static_cast<std::size_t>(m_outputLength);
    m_leftIndices.reserve(count);
    m_rightIndices.reserve(count);
    m_leftWeights.reserve(count);
    m_rightWeights.reserve(count);
    // Single precision throughout, so that every caller gets the same tables.
    const float scale = static_cast<float>(m_outputLength) / static_cast<float>(inputLength);
    const auto last = static_cast<float>(inputLength - 1);
    for (int index = 0; index < m_outputLength; ++index) {
        // The centre of output frame index, on the source axis.
        float source = (static_cast<float>(index) + 0.5f) / scale - 0.5f;
        // Clamping keeps edge frames on the source axis. Going from 2 frames to 4, the positions
        // -0.25, 0.25, 0.75, 1.25 become 0, 0.25, 0.75, 1.
        source = std::max(std::min(source, last), 0.0f);
        const int left = static_cast<int>(std::floor(source));
        // At the last source frame left and right coincide and fraction is 0, so the pair never
        // reads past the end.
        const int right = std::min(inputLength - 1, left + 1);
        const float fraction = source - static_cast<float>(left);
        m_leftIndices.push_back(left);
        m_rightIndices.push_back(right);
        m_leftWeights.push_back(1.0f - fraction);
        m_rightWeights.push_back(fraction);
        m_maxSourceIndex = std::max(m_maxSourceIndex, right);
    }
}

std::vector<float> InterpolationCoefficients::interpolate(std::span<const float> values) const
{
    if (values.empty())
        return {};
    const auto last = static_cast<int>(values.size()) - 1;
    std::vector<float> result(static_cast<std::size_t>(m_outputLength));
    for (std::size_t index = 0; index < result.size(); ++index) {
        // Capping at last keeps the reads in range when values is shorter than the tables expect.
        const float left = values[static_cast<std::size_t>(std::min(m_leftIndices[index], last))];
        const float right = values[static_cast<std::size_t>(std::min(m_rightIndices[index], last))];
        result[index] = left * m_leftWeights[index] + right * m_rightWeights[index];
    }
    return result;
}

} // namespace orvanta::WeightInterpolation
