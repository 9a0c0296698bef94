#include "Platform/Inference/ParakeetAdapterSupport.h"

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
    if (const auto* array = std::get_if<MultiArray>(&*value); array && array->count() >= 1)
        return static_cast<std::int64_t>(array->value(0));
    throw ModelError(ModelError::Kind::missingFeature, fmt::format("the input {} must hold a number", name));
}

void packInto(const MultiArray& source, MultiArray& target)
{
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
    // The innermost axis is usually dense: copy it row by row.
    const auto& shape = source.shape();
    const auto rowLength = shape.empty() ? 1 : shape.back();
    const bool unitInner = shape.empty() || source.strides().back() == 1;
    for (std::int64_t index = 0; index < count;) {
        const auto offset = source.storageOffset(index);
        if (unitInner && rowLength > 0) {
            std::memcpy(output + index * size, input + offset * size, static_cast<size_t>(rowLength) * size);
            index += rowLength;
        } else {
            std::memcpy(output + index * size, input + offset * size, size);
            ++index;
        }
    }
}

} // namespace platform
