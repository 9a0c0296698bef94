// Idle model input arrays kept for reuse, by element type and shape, so that a
// synthesis of many chunks does not allocate fresh arrays for every chunk.
// The most recently returned array is handed out first. The pool only grows.
//
// Thread safety: every operation runs alone under the pool's lock. An array
// belongs to its renter until it is recycled, and to the pool afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "Platform/Inference/MultiArray.h"

namespace orvanta {

class MultiArrayPool {
public:
    struct Key {
        platform::ArrayDataType dataType;
        platform::MultiArray::Shape shape;
        bool operator<(const Key& other) const
        {
            return std::tie(dataType, shape) < std::tie(other.dataType, other.shape);
        }
    };

    // A pooled array of that shape and type, or a new one; zeroed on request.
    platform::MultiArray rent(const platform::MultiArray::Shape& shape, platform::ArrayDataType type, bool zeroFill);
    void recycle(const platform::MultiArray& array, bool zeroFill);
    // Makes sure at least count idle arrays of that shape and type are pooled.
    void preallocate(const platform::MultiArray::Shape& shape, platform::ArrayDataType type, int count, bool zeroFill);

    // The idle arrays of a key, for diagnostics and tests.
    std::size_t idleCount(const platform::MultiArray::Shape& shape, platform::ArrayDataType type) const;

    static void zero(platform::MultiArray& array);

private:
    mutable std::mutex m_mutex;
    std::map<Key, std::vector<platform::MultiArray>> m_storage;
};

} // namespace orvanta
