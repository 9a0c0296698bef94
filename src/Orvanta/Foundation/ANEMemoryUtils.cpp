/*
 * Lays out, allocates and reslices the arrays that the other array helpers build on. A shape is
 * first turned into strides with padded rows, and the strides then decide how many bytes are
 * allocated or whether a view fits. Arrays and their views hold the same shared owner, so the
 * storage is freed when the last of them goes.
 */
#include "Orvanta/Foundation/ANEMemoryUtils.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvanta {

ANEMemoryError::ANEMemoryError(Kind kind)
    : KindedError(kind,
        kind == Kind::allocationFailed   ? "allocationFailed"
            : kind == Kind::invalidShape ? "invalidShape"
                                         : "unsupportedDataType")
{
}

ANEMemoryUtils::Shape ANEMemoryUtils::calculateOptimalStrides(const Shape& shape)
{
    if (shape.empty())
        return {};
    Shape strides(shape.size(), 1);
    const auto innermost = shape.back();
    // Rounds up to whole tiles: 10 gives 25 / 16 * 16 = 16, and 17 gives 32. A one-dimensional
    // shape gets no padding here, since only the next axis out uses rowLength.
    const auto rowLength = (innermost + aneTileSize - 1) / aneTileSize * aneTileSize;
    if (shape.size() >= 2)
        strides[shape.size() - 2] = rowLength;
    // The rank test comes first because size() - 2 wraps around for rank 1. For [2, 3, 10] the
    // loop sets only axis 0, to 16 * 3 = 48.
    for (size_t axis = shape.size() - 2; shape.size() >= 3 && axis-- > 0;)
        strides[axis] = strides[axis + 1] * shape[axis + 1];
    return strides;
}

std::size_t ANEMemoryUtils::getElementSize(platform::ArrayDataType type)
{
    switch (type) {
    case platform::ArrayDataType::float16: return 2;
    case platform::ArrayDataType::float64: return 8;
    default: return 4;
    }
}

std::int64_t ANEMemoryUtils::elementCount(const Shape& shape)
{
    // Padding is not counted: [2, 10] gives 20, although its allocated rows take 32. A zero
    // dimension makes the count 0.
    std::int64_t count = 1;
    for (auto dimension : shape)
        count *= dimension;
    return count;
}

platform::MultiArray ANEMemoryUtils::createAlignedArray(
    const Shape& shape, platform::ArrayDataType type, bool zeroClear)
{
    for (auto dimension : shape) {
        if (dimension < 0)
            throw ANEMemoryError(ANEMemoryError::Kind::invalidShape);
    }
    auto strides = calculateOptimalStrides(shape);
    // The outermost stride times its size covers every padded row: [2, 3, 10] needs 48 * 2 = 96
    // elements.
    const std::int64_t elements = shape.empty() ? 0 : strides.front() * shape.front();
    std::size_t bytes = static_cast<std::size_t>(elements) * getElementSize(type);
    // The lower bound of one alignment unit keeps the request from being zero bytes for an empty
    // shape or a zero dimension. Ten one-dimensional float32 values, 40 bytes, become 64.
    bytes = std::max<std::size_t>((bytes + aneAlignment - 1) / aneAlignment * aneAlignment, aneAlignment);
    void* storage = nullptr;
    if (::posix_memalign(&storage, aneAlignment, bytes) != 0 || storage == nullptr)
        throw ANEMemoryError(ANEMemoryError::Kind::allocationFailed);
    std::shared_ptr<void> owner(storage, std::free);
    if (zeroClear)
        std::memset(storage, 0, bytes);
    return platform::MultiArray(storage, bytes, type, shape, std::move(strides), std::move(owner));
}

std::optional<platform::MultiArray> ANEMemoryUtils::viewInside(
    const platform::MultiArray& source, std::int64_t offset, const Shape& shape, const Shape& strides)
{
    const auto size = getElementSize(source.dataType());
    const auto offsetBytes = static_cast<std::size_t>(offset) * size;
    // A negative offset has wrapped in offsetBytes by now, so it is tested on the signed value.
    if (offset < 0 || offsetBytes > source.capacityBytes())
        return std::nullopt;
    try {
        // The view's capacity is what remains behind the offset, padding included, and a layout
        // the constructor rejects becomes an empty result so that each caller can throw its own
        // error type.
        return platform::MultiArray(static_cast<std::byte*>(source.data()) + offsetBytes,
            source.capacityBytes() - offsetBytes, source.dataType(), shape, strides, source.owner());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

platform::MultiArray ANEMemoryUtils::createZeroCopyView(
    const platform::MultiArray& source, std::int64_t offset, const Shape& shape, const std::optional<Shape>& strides)
{
    const auto size = static_cast<std::int64_t>(getElementSize(source.dataType()));
    if ((elementCount(shape) + offset) * size > source.count() * size)
        throw ANEMemoryError(ANEMemoryError::Kind::invalidShape);
    auto view = viewInside(source, offset, shape, strides.value_or(calculateOptimalStrides(shape)));
    if (!view)
        throw ANEMemoryError(ANEMemoryError::Kind::invalidShape);
    return *view;
}

void ANEMemoryUtils::prefetchForANE(const platform::MultiArray& array)
{
    [[maybe_unused]] volatile const void* address = array.data();
}

bool ANEMemoryUtils::isANEAligned(const platform::MultiArray& array)
{
    // Views may fail this: in an aligned float32 array, offset 16 is 64 bytes in and passes, while
    // offset 1 does not.
    return reinterpret_cast<std::uintptr_t>(array.data()) % aneAlignment == 0;
}

} // namespace orvanta
