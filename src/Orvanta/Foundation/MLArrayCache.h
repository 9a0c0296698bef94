// A process-wide supply of ready-made aligned model-input arrays, keyed by
// shape and type: filled ahead of time, so the first transcriptions skip
// their allocations. Arrays handed out belong to the caller; none come back.
// Thread-safe: operations run one at a time under the cache's lock.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Orvanta/Foundation/AppLogger.h"
#include "Platform/Inference/MultiArray.h"

namespace orvanta {

class MLArrayCache {
public:
    static constexpr std::size_t maxCacheSize = 100;
    static constexpr std::size_t maxArraysPerShape = 5;

    struct CacheKey {
        platform::MultiArray::Shape shape;
        platform::ArrayDataType dataType;
        auto operator<=>(const CacheKey&) const = default;
    };

    MLArrayCache();

    // A pre-warmed array of this shape and type, else a new one (not
    // zero-filled). Throws the DomainError of a failed allocation.
    platform::MultiArray getArray(const platform::MultiArray::Shape& shape, platform::ArrayDataType type);

    // Stores min(5, 100 / shapes) arrays per pair, replacing what was there.
    // Never throws: a shape that cannot be allocated is logged and skipped.
    void prewarm(const std::vector<std::pair<platform::MultiArray::Shape, platform::ArrayDataType>>& shapes);

    // How many arrays wait under a key (for diagnostics and tests).
    std::size_t waitingCount(const CacheKey& key) const;

private:
    mutable std::mutex m_mutex;
    std::map<CacheKey, std::vector<platform::MultiArray>> m_cache;
    AppLogger m_logger { "MLArrayCache" };
};

// The one cache of the process, made on first use.
MLArrayCache& sharedMLArrayCache();

} // namespace orvanta
