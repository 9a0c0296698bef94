// An owner's pool of zero-filled aligned arrays, shared by key, and the
// bounded views and float copies that the diarizers use on their hot paths.
// Thread-safe: the pool is guarded by one lock; a pooled array is shared, not
// lent, so callers taking the same key must not use it at the same time.
#pragma once

#include <map>
#include <mutex>
#include <span>
#include <string>

#include "Orvanta/Foundation/ANEMemoryUtils.h"

namespace orvanta {

class ANEMemoryOptimizer {
public:
    // A new zero-filled aligned array. Throws DiarizerError (memoryAllocationFailed).
    platform::MultiArray createAlignedArray(const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type);

    // The pool's array under key when it has this shape and type; otherwise a
    // new zero-filled one that replaces it in the pool.
    platform::MultiArray getPooledBuffer(
        const std::string& key, const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type);

    // Throws DiarizerError (invalidArrayBounds).
    platform::MultiArray createZeroCopyView(
        const platform::MultiArray& source, const ANEMemoryUtils::Shape& shape, std::int64_t offset);

    // Copies as many floats as fit from offset on, addressing the destination
    // as a plain run of its element count. Nothing is written into an array
    // that is not float32 or at an offset past its end.
    void optimizedCopy(std::span<const float> source, platform::MultiArray& destination, std::int64_t offset);

    void clearBufferPool();

private:
    std::mutex m_bufferLock;
    std::map<std::string, platform::MultiArray> m_bufferPool;
};

} // namespace orvanta
