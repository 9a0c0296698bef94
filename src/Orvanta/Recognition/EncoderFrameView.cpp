/*
 * Checks an encoder output once, when the view is made, and then reads single frames from it by
 * pointer arithmetic. The constructor finds which of the last two axes holds the features and
 * keeps both strides, the frame count and the data pointer. copyFrame builds on these and checks
 * just the index and the strides before it reads. A failed check throws a processingFailed error
 * whose message names the cause.
 */
#include "Orvanta/Recognition/EncoderFrameView.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "Orvanta/Recognition/ASRError.h"
#include "Orvanta/Recognition/ArrayOperations.h"

namespace orvanta {
namespace {

bool fitsInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

EncoderFrameView::EncoderFrameView(const platform::MultiArray& encoderOutput, std::int64_t validLength)
    : m_array(encoderOutput)
{
    const auto& shape = encoderOutput.shape();
    if (shape.size() != 3)
        throw ASRError::processingFailed("Invalid encoder output shape: " + shapeList(shape));
    if (shape[0] != 1)
        throw ASRError::processingFailed(fmt::format("Unsupported batch dimension: {}", shape[0]));
    // An array with 1024 on both axes passes this test first and is read as [1, 1024, T].
    if (shape[1] == hiddenSize) {
        m_hiddenAxis = 1;
        m_timeAxis = 2;
    } else if (shape[2] == hiddenSize) {
        m_hiddenAxis = 2;
        m_timeAxis = 1;
    } else {
        throw ASRError::processingFailed("Encoder hidden size mismatch: " + shapeList(shape));
    }
    m_timeStride = encoderOutput.strides()[m_timeAxis];
    m_hiddenStride = encoderOutput.strides()[m_hiddenAxis];
    // Frames past validLength are padding and stay out of reach: 188 frames with a valid length of
    // 100 give 100, and a length beyond the array is cut to it.
    m_count = std::min(shape[m_timeAxis], validLength);
    if (m_count < 1)
        throw ASRError::processingFailed("Encoder output has no frames");
    if (encoderOutput.dataType() != platform::ArrayDataType::float32)
        throw ASRError::processingFailed(
            fmt::format("Unsupported encoder output type: {}", platform::dataTypeName(encoderOutput.dataType())));
    m_basePointer = encoderOutput.pointer<float>();
}

void EncoderFrameView::copyFrame(std::int64_t index, float* destination, std::int64_t destinationStride) const
{
    if (index < 0 || index >= m_count)
        throw ASRError::processingFailed(fmt::format("Encoder frame index out of range: {}", index));
    // Strides count floats, not bytes: with a time stride of 1024, frame 3 starts 3072 floats in.
    const float* source = m_basePointer + index * m_timeStride + m_timeBaseOffset;
    if (m_hiddenStride == 0)
        throw ASRError::processingFailed("Invalid hidden stride: 0");
    if (!fitsInt32(hiddenSize))
        throw ASRError::processingFailed("Hidden size exceeds supported range");
    if (!fitsInt32(m_hiddenStride))
        throw ASRError::processingFailed("Hidden stride exceeds supported range");
    if (!fitsInt32(destinationStride))
        throw ASRError::processingFailed("Destination stride exceeds supported range");
    // One block copy is right only when both sides are contiguous; otherwise the values are placed
    // one by one.
    if (m_hiddenStride == 1 && destinationStride == 1) {
        if (source != destination)
            std::memcpy(destination, source, hiddenSize * sizeof(float));
        return;
    }
    for (std::int64_t value = 0; value < hiddenSize; ++value)
        destination[value * destinationStride] = source[value * m_hiddenStride];
}

} // namespace orvanta
