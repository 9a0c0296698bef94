/*
 * Adds pooling, bounds checks and the diarizers' error type on top of ANEMemoryUtils. Pooled and
 * unpooled arrays come from the same createAlignedArray, so an allocation failure looks alike on
 * both paths. Only the pool is shared state, and the lock covers the pool alone, not the contents
 * of the arrays handed out.
 */
#include "Orvanta/Foundation/ANEMemoryOptimizer.h"

#include <algorithm>
#include <cstring>

#include "Orvanta/Foundation/DiarizerError.h"

namespace orvanta {

platform::MultiArray ANEMemoryOptimizer::createAlignedArray(
    const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type)
{
    try {
        return ANEMemoryUtils::createAlignedArray(shape, type, true);
    } catch (const std::exception&) {
        throw DiarizerError(DiarizerError::Kind::memoryAllocationFailed);
    }
}

platform::MultiArray ANEMemoryOptimizer::getPooledBuffer(
    const std::string& key, const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type)
{
    std::lock_guard lock(m_bufferLock);
    auto found = m_bufferPool.find(key);
    // A hit returns the array with whatever its last user left in it; only a new array is
    // zero-filled.
    if (found != m_bufferPool.end() && found->second.shape() == shape && found->second.dataType() == type)
        return found->second;
    // Allocating before the insert leaves the old entry in place if this throws.
    auto array = createAlignedArray(shape, type);
    m_bufferPool.insert_or_assign(key, array);
    return array;
}

platform::MultiArray ANEMemoryOptimizer::createZeroCopyView(
    const platform::MultiArray& source, const ANEMemoryUtils::Shape& shape, std::int64_t offset)
{
    if (offset < 0 || offset + ANEMemoryUtils::elementCount(shape) > source.count())
        throw DiarizerError(DiarizerError::Kind::invalidArrayBounds);
    // Padded rows can need more room than the counted elements: shape [2, 10] counts 20 but spans
    // 26, so the layout is checked as well.
    auto view = ANEMemoryUtils::viewInside(source, offset, shape, ANEMemoryUtils::calculateOptimalStrides(shape));
    if (!view)
        throw DiarizerError(DiarizerError::Kind::invalidArrayBounds);
    return *view;
}

void ANEMemoryOptimizer::optimizedCopy(
    std::span<const float> source, platform::MultiArray& destination, std::int64_t offset)
{
    if (destination.dataType() != platform::ArrayDataType::float32 || offset < 0)
        return;
    // Negative when offset lies past the end, which the count test below turns into a no-op.
    const auto room = destination.count() - offset;
    const auto count = std::min<std::int64_t>(room, static_cast<std::int64_t>(source.size()));
    if (count <= 0)
        return;
    std::memcpy(destination.pointer<float>() + offset, source.data(), static_cast<size_t>(count) * sizeof(float));
}

void ANEMemoryOptimizer::clearBufferPool()
{
    std::lock_guard lock(m_bufferLock);
    m_bufferPool.clear();
}

} // namespace orvanta
