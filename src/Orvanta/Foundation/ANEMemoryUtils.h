// The allocation and stride rules of every speech-model array: storage from
// the aligned allocator (base a multiple of 64 bytes, size a multiple of 64)
// with the innermost dimension padded to a multiple of 16 elements, and views
// that reinterpret a slice of an array's storage without copying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Platform/Base/KindedError.h"
#include "Platform/Inference/MultiArray.h"

namespace orvanta {

enum class ANEMemoryErrorKind { allocationFailed, invalidShape, unsupportedDataType };

class ANEMemoryError : public platform::KindedError<ANEMemoryErrorKind> {
public:
    explicit ANEMemoryError(Kind kind);
};

struct ANEMemoryUtils {
    static constexpr std::size_t aneAlignment = 64; // bytes
    static constexpr std::int64_t aneTileSize = 16; // elements

    using Shape = platform::MultiArray::Shape;

    // Innermost stride 1, the next one the innermost size rounded up to 16,
    // every outer one the product of the inner sizes: [1, 3, 10] -> [48, 16, 1].
    static Shape calculateOptimalStrides(const Shape& shape);

    static std::size_t getElementSize(platform::ArrayDataType type);

    // A new array over aligned storage of its own, laid out by the stride rule.
    // Without zeroClear its contents are undefined. Throws ANEMemoryError.
    static platform::MultiArray createAlignedArray(const Shape& shape, platform::ArrayDataType type, bool zeroClear);

    // A view offset elements into source's storage, sharing (and keeping
    // alive) that storage. Refused with invalidShape when the counted elements
    // pass the source's, or when the view's layout would reach outside the
    // source's storage.
    static platform::MultiArray createZeroCopyView(const platform::MultiArray& source, std::int64_t offset,
        const Shape& shape, const std::optional<Shape>& strides = {});

    // Touches nothing; kept for callers that announce an array's next use.
    static void prefetchForANE(const platform::MultiArray& array);

    // The product of a shape (1 for an empty shape).
    static std::int64_t elementCount(const Shape& shape);

    // A view over source's storage, or nothing when its layout would not fit.
    static std::optional<platform::MultiArray> viewInside(
        const platform::MultiArray& source, std::int64_t offset, const Shape& shape, const Shape& strides);

    // True when the array's data address is a multiple of 64.
    static bool isANEAligned(const platform::MultiArray& array);
};

} // namespace orvanta
