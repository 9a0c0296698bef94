/*
 * Turns the named features of a request into the dense, typed values a network takes, throwing
 * ModelError (missingFeature) when they do not fit. requireArray and requireScalar fetch and
 * check; packInto then copies an array of any stride layout into storage that the caller owns and
 * can reuse between runs.
 */
#include "Platform/Inference/ParakeetAdapterSupport.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "Platform/Inference/ModelError.h"

namespace platform {

MultiArray requireArray(const FeatureProvider& input, const std::string& name, ArrayDataType type, size_t rank)
{
    auto array = input.array(name);
    if (!array)
        throw ModelError(ModelError::Kind::missingFeature, fmt::format("the input {} is missing", name));
    if (array->dataType() != type || array->shape().size() != rank)
        throw ModelError(ModelError::Kind::missingFeature,
            fmt::format("the input {} must be {} of rank {}, not {} of rank {}", name, dataTypeName(type), rank,
                dataTypeName(array->dataType()), array->shape().size()));
    return *array;
}

std::int64_t requireScalar(const FeatureProvider& input, const std::string& name)
{
    auto value = input.featureValue(name);
    if (!value)
        throw ModelError(ModelError::Kind::missingFeature, fmt::format("the input {} is missing", name));
    if (const auto* integer = std::get_if<std::int64_t>(&*value))
        return *integer;
    // A number may also arrive as an array, of which the first element counts; the cast drops a
    // fraction. An empty array falls through to the error below.
    if (const auto* array = std::get_if<MultiArray>(&*value); array && array->count() >= 1)
        return static_cast<std::int64_t>(array->value(0));
    throw ModelError(ModelError::Kind::missingFeature, fmt::format("the input {} must hold a number", name));
}

namespace {

// Elements move as unsigned integers of the same width, so their bits arrive unchanged whatever
// the data type; the stride counts elements, not bytes.
template <typename Element>
void copyStrided(std::byte* output, const std::byte* input, std::int64_t count, std::int64_t stride)
{
    auto* to = reinterpret_cast<Element*>(output);
    const auto* from = reinterpret_cast<const Element*>(input);
    for (std::int64_t index = 0; index < count; ++index)
        to[index] = from[index * stride];
}

} // namespace

void packInto(const MultiArray& source, MultiArray& target)
{
    // Count and type must agree, the shapes need not: {1, 4} fills {4} in row-major order. The
    // target is written straight through, so it must be dense.
    if (source.count() != target.count() || source.dataType() != target.dataType())
        throw ModelError(ModelError::Kind::missingFeature, "an input does not match the network's shape");
    const auto size = elementSize(source.dataType());
    const auto count = source.count();
    auto* output = static_cast<std::byte*>(target.data());
    const auto* input = static_cast<const std::byte*>(source.data());
    if (source.isContiguous()) {
        std::memcpy(output, input, static_cast<size_t>(count) * size);
        return;
    }
    // Row by row along the innermost axis longer than one (an axis of one
    // element says nothing of the layout), its elements a fixed stride apart:
    // a padded row layout spaces them out.
    const auto& shape = source.shape();
    // These values serve an array whose axes are all one long: the loop below then copies its
    // single element.
    std::int64_t rowLength = 1;
    std::int64_t rowStride = 1;
    for (size_t axis = shape.size(); axis-- > 0;) {
        if (shape[axis] > 1) {
            rowLength = shape[axis];
            rowStride = source.strides()[axis];
            break;
        }
    }
    // For shape {2, 1, 3} with strides {4, 4, 1}, rows of 3 start at index 0 and 3, read from
    // offsets 0 and 4, each in one memcpy. For shape {1, 3, 1} with strides {6, 2, 2}, the row is
    // axis 1 and its elements come from offsets 0, 2 and 4.
    for (std::int64_t index = 0; index < count; index += rowLength) {
        auto* row = output + index * size;
        const auto* from = input + source.storageOffset(index) * size;
        if (rowStride == 1)
            std::memcpy(row, from, static_cast<size_t>(rowLength) * size);
        else if (size == 2)
            copyStrided<std::uint16_t>(row, from, rowLength, rowStride);
        else if (size == 4)
            copyStrided<std::uint32_t>(row, from, rowLength, rowStride);
        else
            copyStrided<std::uint64_t>(row, from, rowLength, rowStride);
    }
}

} // namespace platform
