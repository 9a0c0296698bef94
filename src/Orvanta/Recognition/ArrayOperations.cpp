/*
 * Fills, copies and describes model arrays. Float32 data takes a fast path over the raw storage,
 * and other element types go through the array's own accessors one logical index at a time.
 */
#include "Orvanta/Recognition/ArrayOperations.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace orvanta {

void resetData(platform::MultiArray& array, double value)
{
    if (array.dataType() == platform::ArrayDataType::float32) {
        // Padding between rows is filled too: it is the array's own storage.
        float* data = array.pointer<float>();
        std::fill(data, data + array.storageSpan(), static_cast<float>(value));
        return;
    }
    for (std::int64_t index = 0; index < array.count(); ++index)
        array.setValue(index, value);
}

void copyData(platform::MultiArray& target, const platform::MultiArray& source)
{
    // Equal shapes alone would not do: with other strides the same logical element sits at another
    // offset, and a block copy would misplace it.
    const bool sameLayout = target.strides() == source.strides() && target.shape() == source.shape();
    if (sameLayout && target.dataType() == platform::ArrayDataType::float32
        && source.dataType() == platform::ArrayDataType::float32) {
        // The span counts padding as well, so the byte count fits only because the strides match.
        std::memcpy(target.data(), source.data(), static_cast<size_t>(target.storageSpan()) * sizeof(float));
        return;
    }
    for (std::int64_t index = 0; index < target.count(); ++index)
        target.setValue(index, source.value(index));
}

std::string shapeString(const platform::MultiArray& array)
{
    return fmt::format("{}", fmt::join(array.shape(), "x"));
}

std::string shapeList(const platform::MultiArray::Shape& shape)
{
    return fmt::format("[{}]", fmt::join(shape, ", "));
}

} // namespace orvanta
