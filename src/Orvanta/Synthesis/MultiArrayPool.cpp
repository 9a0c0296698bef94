/*
 * Arrays move between callers and one stack per type and shape: rent pops from the back, recycle
 * pushes onto it, and preallocate tops it up beforehand. Clearing runs after rent releases the
 * lock and before recycle takes it, so a large fill does not hold up other threads.
 */
#include "Orvanta/Synthesis/MultiArrayPool.h"

#include <cstring>

namespace orvanta {

platform::MultiArray MultiArrayPool::rent(
    const platform::MultiArray::Shape& shape, platform::ArrayDataType type, bool zeroFill)
{
    std::unique_lock lock(m_mutex);
    auto& idle = m_storage[Key { type, shape }];
    if (idle.empty()) {
        lock.unlock();
        // New arrays are zero-filled already.
        return platform::MultiArray::zeros(type, shape);
    }
    platform::MultiArray array = idle.back();
    idle.pop_back();
    lock.unlock();
    if (zeroFill)
        zero(array);
    return array;
}

void MultiArrayPool::recycle(const platform::MultiArray& array, bool zeroFill)
{
    platform::MultiArray owned = array;
    if (zeroFill)
        zero(owned);
    std::lock_guard lock(m_mutex);
    // The key is built before push_back moves the array away, while its type and shape can still
    // be read.
    m_storage[Key { owned.dataType(), owned.shape() }].push_back(std::move(owned));
}

void MultiArrayPool::preallocate(
    const platform::MultiArray::Shape& shape, platform::ArrayDataType type, int count, bool /*zeroFill*/)
{
    if (count <= 0)
        return;
    std::lock_guard lock(m_mutex);
    auto& idle = m_storage[Key { type, shape }];
    std::vector<platform::MultiArray> created;
    // Counts what is already idle: asking for 5 with 3 idle creates 2, and with 6 idle creates
    // none.
    for (auto have = static_cast<int>(idle.size()); have + static_cast<int>(created.size()) < count;)
        created.push_back(platform::MultiArray::zeros(type, shape));
    idle.insert(idle.end(), created.begin(), created.end());
}

std::size_t MultiArrayPool::idleCount(const platform::MultiArray::Shape& shape, platform::ArrayDataType type) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_storage.find(Key { type, shape });
    return found == m_storage.end() ? 0 : found->second.size();
}

void MultiArrayPool::zero(platform::MultiArray& array)
{
    if (array.count() == 0)
        return;
    // Only a contiguous array can be cleared as one block; otherwise the bytes between elements
    // may not be its own, so each element is set by index.
    if (array.isContiguous()) {
        std::memset(array.data(), 0, static_cast<std::size_t>(array.count()) * platform::elementSize(array.dataType()));
        return;
    }
    for (std::int64_t index = 0; index < array.count(); ++index)
        array.setValue(index, 0);
}

} // namespace orvanta
