// Resamples a per-frame weight vector from the segmentation's frame count to
// the embedding model's by linear interpolation between centre-aligned
// frames. The coefficients are worked out once per pair of lengths; one set
// serves any number of vectors. Immutable, so shareable between threads.
#pragma once

#include <span>
#include <vector>

namespace orvanta::WeightInterpolation {

class InterpolationCoefficients {
public:
    // Lengths below 1 count as 1.
    InterpolationCoefficients(int inputLength, int outputLength);

    // One value per output frame; empty for an empty input. A vector shorter
    // than the input length the coefficients were made for reads its last
    // value in place of the frames it lacks.
    std::vector<float> interpolate(std::span<const float> values) const;

    const std::vector<int>& leftIndices() const { return m_leftIndices; }
    const std::vector<int>& rightIndices() const { return m_rightIndices; }
    const std::vector<float>& leftWeights() const { return m_leftWeights; }
    const std::vector<float>& rightWeights() const { return m_rightWeights; }
    int maxSourceIndex() const { return m_maxSourceIndex; }
    int outputLength() const { return m_outputLength; }

private:
    std::vector<int> m_leftIndices;
    std::vector<int> m_rightIndices;
    std::vector<float> m_leftWeights;
    std::vector<float> m_rightWeights;
    int m_maxSourceIndex = 0;
    int m_outputLength = 0;
};

} // namespace orvanta::WeightInterpolation
