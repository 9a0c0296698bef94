// A checked view of the encoder's output ([1, 1024, T] or [1, T, 1024], any
// strides) for reading one frame at a time where it lies, without a copy or
// a transpose of the whole output.
#pragma once

#include <cstdint>

#include "Platform/Inference/MultiArray.h"

namespace orvanta {

class EncoderFrameView {
public:
    static constexpr std::int64_t hiddenSize = 1024;

    // Throws ASRError (processingFailed) for an output it cannot read.
    EncoderFrameView(const platform::MultiArray& encoderOutput, std::int64_t validLength);

    std::int64_t count() const { return m_count; }
    int timeAxis() const { return m_timeAxis; }
    int hiddenAxis() const { return m_hiddenAxis; }
    std::int64_t timeStride() const { return m_timeStride; }
    std::int64_t hiddenStride() const { return m_hiddenStride; }

    // Copies the 1024 values of frame index to destination, every
    // destinationStride floats. Throws ASRError (processingFailed).
    void copyFrame(std::int64_t index, float* destination, std::int64_t destinationStride) const;

private:
    platform::MultiArray m_array;
    std::int64_t m_count;
    int m_timeAxis;
    int m_hiddenAxis;
    std::int64_t m_timeStride;
    std::int64_t m_hiddenStride;
    std::int64_t m_timeBaseOffset = 0;
    const float* m_basePointer;
};

} // namespace orvanta
