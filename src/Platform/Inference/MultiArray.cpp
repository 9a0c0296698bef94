/*
 * Implements a strided view over shared storage. The constructor is the gate: it checks the layout
 * against the capacity once, and element access then relies on that and checks only the logical
 * index. storageOffset() turns a logical index into a place in storage for value() and setValue(),
 * which convert through double. toFloats() and assign() copy in one block when the array is dense
 * float32 and otherwise go element by element through those two.
 */
#include "Platform/Inference/MultiArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Inference/Float16.h"

namespace platform {

std::size_t elementSize(ArrayDataType type)
{
    switch (type) {
    case ArrayDataType::float16: return 2;
    case ArrayDataType::float32: return 4;
    case ArrayDataType::float64: return 8;
    case ArrayDataType::int32: return 4;
    case ArrayDataType::int64: return 8;
    }
    return 4;
}

std::string_view dataTypeName(ArrayDataType type)
{
    switch (type) {
    case ArrayDataType::float16: return "float16";
    case ArrayDataType::float32: return "float32";
    case ArrayDataType::float64: return "float64";
    case ArrayDataType::int32: return "int32";
    case ArrayDataType::int64: return "int64";
    }
    return "unknown";
}

MultiArray::MultiArray(
    void* data, std::size_t capacityBytes, ArrayDataType type, Shape shape, Shape strides, std::shared_ptr<void> owner)
    : m_data(data)
    , m_capacityBytes(capacityBytes)
    , m_type(type)
    , m_shape(std::move(shape))
    , m_strides(std::move(strides))
    , m_owner(std::move(owner))
{
    // Comes before the loop, which indexes both lists with one axis.
    if (m_shape.size() != m_strides.size())
        throw std::invalid_argument("array shape and strides differ in rank");
    for (size_t axis = 0; axis < m_shape.size(); ++axis) {
        // With no negative stride, the first element has the lowest address, so the span below can
        // be counted upward from data.
        if (m_shape[axis] < 0 || m_strides[axis] < 0)
            throw std::invalid_argument("array shape and strides must not be negative");
    }
    // Shape {2, 3} with strides {4, 1} spans 1*4 + 2*1 + 1 = 7 elements, so float32 needs 28 bytes
    // although only six elements are used. An empty array spans 0 and may come with null data.
    const auto span = storageSpan();
    if (span > 0 && (data == nullptr || static_cast<std::size_t>(span) * elementSize(type) > capacityBytes))
        throw std::invalid_argument(fmt::format("array layout reaches {} elements of {}, past its storage of {} bytes",
            span, dataTypeName(type), capacityBytes));
}

MultiArray::Shape MultiArray::denseStrides(const Shape& shape)
{
    Shape strides(shape.size(), 1);
    // Works from the last axis outward: shape {2, 3, 4} gives {12, 4, 1}. A dimension of 0 counts
    // as 1, so that the strides outside it do not become 0.
    for (size_t axis = shape.size(); axis-- > 1;)
        strides[axis - 1] = strides[axis] * std::max<std::int64_t>(shape[axis], 1);
    return strides;
}

MultiArray MultiArray::zeros(ArrayDataType type, Shape shape)
{
    std::int64_t count = 1;
    for (auto dimension : shape)
        count *= dimension;
    // At least one byte, because calloc may return null for a size of 0, which would pass for a
    // lack of memory.
    const std::size_t bytes = std::max<std::size_t>(static_cast<std::size_t>(count) * elementSize(type), 1);
    std::shared_ptr<void> storage(std::calloc(bytes, 1), std::free);
    if (!storage)
        throw std::bad_alloc();
    // Must be computed before shape is moved away in the next statement.
    auto strides = denseStrides(shape);
    return MultiArray(storage.get(), bytes, type, std::move(shape), std::move(strides), storage);
}

std::int64_t MultiArray::count() const
{
    std::int64_t count = 1;
    for (auto dimension : m_shape)
        count *= dimension;
    return count;
}

bool MultiArray::isContiguous() const
{
    // An exact comparison: shape {1, 4} with strides {8, 1} counts as not dense, although its four
    // elements are adjacent, because the dense strides are {4, 1}.
    return m_strides == denseStrides(m_shape);
}

std::int64_t MultiArray::storageSpan() const
{
    std::int64_t last = 0;
    for (size_t axis = 0; axis < m_shape.size(); ++axis) {
        // One empty axis means there are no elements at all, whatever the other axes say.
        if (m_shape[axis] == 0)
            return 0;
        last += (m_shape[axis] - 1) * m_strides[axis];
    }
    return last + 1;
}

std::int64_t MultiArray::storageOffset(std::int64_t logicalIndex) const
{
    std::int64_t offset = 0;
    // Peels off the last axis first: index 5 in shape {2, 3} with strides {4, 1} has 5 % 3 = 2 in
    // the last axis and 5 / 3 = 1 in the first, so the offset is 2*1 + 1*4 = 6. The index must be
    // below count(), which also rules out a division by a dimension of 0.
    for (size_t axis = m_shape.size(); axis-- > 0;) {
        const auto dimension = m_shape[axis];
        offset += (logicalIndex % dimension) * m_strides[axis];
        logicalIndex /= dimension;
    }
    return offset;
}

double MultiArray::value(std::int64_t logicalIndex) const
{
    // An empty array has a count of 0, so any index is refused here before storageOffset() could
    // divide by zero.
    if (logicalIndex < 0 || logicalIndex >= count())
        throw std::out_of_range("array index out of range");
    const auto offset = storageOffset(logicalIndex);
    switch (m_type) {
    case ArrayDataType::float16: return halfToFloat(static_cast<const std::uint16_t*>(m_data)[offset]);
    case ArrayDataType::float32: return static_cast<const float*>(m_data)[offset];
    case ArrayDataType::float64: return static_cast<const double*>(m_data)[offset];
    case ArrayDataType::int32: return static_cast<const std::int32_t*>(m_data)[offset];
    // A double holds integers exactly only up to 2^53; larger ones are rounded.
    case ArrayDataType::int64: return static_cast<double>(static_cast<const std::int64_t*>(m_data)[offset]);
    }
    return 0;
}

void MultiArray::setValue(std::int64_t logicalIndex, double value)
{
    if (logicalIndex < 0 || logicalIndex >= count())
        throw std::out_of_range("array index out of range");
    const auto offset = storageOffset(logicalIndex);
    switch (m_type) {
    case ArrayDataType::float16:
        static_cast<std::uint16_t*>(m_data)[offset] = floatToHalf(static_cast<float>(value));
        break;
    case ArrayDataType::float32: static_cast<float*>(m_data)[offset] = static_cast<float>(value); break;
    case ArrayDataType::float64: static_cast<double*>(m_data)[offset] = value; break;
    // The cast drops the fraction, so 2.7 is stored as 2 and -2.7 as -2. The value must fit the
    // integer type.
    case ArrayDataType::int32: static_cast<std::int32_t*>(m_data)[offset] = static_cast<std::int32_t>(value); break;
    case ArrayDataType::int64: static_cast<std::int64_t*>(m_data)[offset] = static_cast<std::int64_t>(value); break;
    }
}

namespace {

// Has no general definition, so pointer() for an unlisted type fails to build instead of passing a
// wrong check.
template <typename T> constexpr ArrayDataType typeOf();
template <> constexpr ArrayDataType typeOf<float>()
{
    return ArrayDataType::float32;
}
template <> constexpr ArrayDataType typeOf<double>()
{
    return ArrayDataType::float64;
}
template <> constexpr ArrayDataType typeOf<std::int32_t>()
{
    return ArrayDataType::int32;
}
template <> constexpr ArrayDataType typeOf<std::int64_t>()
{
    return ArrayDataType::int64;
}
template <> constexpr ArrayDataType typeOf<std::uint16_t>()
{
    return ArrayDataType::float16;
}

} // namespace

template <typename T> T* MultiArray::pointer() const
{
    if (m_type != typeOf<T>())
        throw std::logic_error(fmt::format("array holds {}, not {}", dataTypeName(m_type), dataTypeName(typeOf<T>())));
    // Strides are not applied: the caller indexes raw storage, through storageOffset() or after
    // isContiguous(). The pointer is writable even from a const array, as const covers the view
    // and not the shared numbers.
    return static_cast<T*>(m_data);
}

// The template's body is in this file, so other files can link only to the types instantiated
// here. A new element type needs a line here and a typeOf() above.
template float* MultiArray::pointer<float>() const;
template double* MultiArray::pointer<double>() const;
template std::int32_t* MultiArray::pointer<std::int32_t>() const;
template std::int64_t* MultiArray::pointer<std::int64_t>() const;
template std::uint16_t* MultiArray::pointer<std::uint16_t>() const;

std::vector<float> MultiArray::toFloats() const
{
    const auto total = count();
    std::vector<float> values(static_cast<size_t>(total));
    // Both conditions are needed: a block copy neither converts types nor skips the gaps that
    // strides leave.
    if (m_type == ArrayDataType::float32 && isContiguous()) {
        std::memcpy(values.data(), m_data, values.size() * sizeof(float));
        return values;
    }
    for (std::int64_t index = 0; index < total; ++index)
        values[static_cast<size_t>(index)] = static_cast<float>(value(index));
    return values;
}

void MultiArray::assign(std::span<const float> values)
{
    // Checked first, so a wrong length leaves the array untouched.
    if (static_cast<std::int64_t>(values.size()) != count())
        throw std::invalid_argument("assigned values do not match the array's element count");
    if (m_type == ArrayDataType::float32 && isContiguous()) {
        std::memcpy(m_data, values.data(), values.size() * sizeof(float));
        return;
    }
    for (std::int64_t index = 0; index < count(); ++index)
        setValue(index, values[static_cast<size_t>(index)]);
}

} // namespace platform
