/*
 * Hands out arrays from per-key stocks that prewarm fills and getArray drains, with one mutex
 * guarding the map. A taken array is moved out, so once a stock is used up, requests allocate
 * until prewarm runs again. The mutex is not recursive: a method holding it must not call another
 * that locks it.
 */
#include "Orvanta/Foundation/MLArrayCache.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Orvanta/Foundation/ANEOptimizer.h"

namespace orvanta {

MLArrayCache::MLArrayCache() = default;

platform::MultiArray MLArrayCache::getArray(const platform::MultiArray::Shape& shape, platform::ArrayDataType type)
{
    std::lock_guard lock(m_mutex);
    auto found = m_cache.find(CacheKey { shape, type });
    // A drained key stays in the map with an empty vector, so finding it is not enough.
    if (found != m_cache.end() && !found->second.empty()) {
        auto array = std::move(found->second.back());
        found->second.pop_back();
        return array;
    }
    return ANEOptimizer::createANEAlignedArray(shape, type);
}

void MLArrayCache::prewarm(const std::vector<std::pair<platform::MultiArray::Shape, platform::ArrayDataType>>& shapes)
{
    std::lock_guard lock(m_mutex);
    m_logger.info(fmt::format("Pre-warming cache with {} shapes", shapes.size()));
    if (shapes.empty())
        return;
    // The return above prevents a division by zero. 30 shapes get 3 arrays each; more than 100 get
    // none.
    const auto perShape = std::min(maxArraysPerShape, maxCacheSize / shapes.size());
    for (const auto& [shape, type] : shapes) {
        try {
            // Filled separately first, so a failed allocation leaves the key's earlier arrays in
            // place.
            std::vector<platform::MultiArray> arrays;
            for (size_t index = 0; index < perShape; ++index)
                arrays.push_back(ANEOptimizer::createANEAlignedArray(shape, type));
            m_cache.insert_or_assign(CacheKey { shape, type }, std::move(arrays));
        } catch (const std::exception& error) {
            m_logger.error(fmt::format("Failed to pre-warm shape [{}]: {}", fmt::join(shape, ", "), error.what()));
        }
    }
}

std::size_t MLArrayCache::waitingCount(const CacheKey& key) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_cache.find(key);
    return found == m_cache.end() ? 0 : found->second.size();
}

MLArrayCache& sharedMLArrayCache()
{
    static MLArrayCache cache;
    return cache;
}

} // namespace orvanta
