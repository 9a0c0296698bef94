// A multi-dimensional array of numbers that models take and give: a shape,
// strides in elements, a data type, and storage that it shares with every copy
// and every view of it. Copies are cheap and alias the same numbers, like a
// reference; identity is the data address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class ArrayDataType { float16, float32, float64, int32, int64 };

// Bytes per element: 2, 4, 8, 4, 8.
std::size_t elementSize(ArrayDataType type);
std::string_view dataTypeName(ArrayDataType type);

class MultiArray {
public:
    using Shape = std::vector<std::int64_t>;

    // An array over storage that someone else provides. owner keeps the storage
    // alive (it may be empty for a view whose source outlives it); capacityBytes
    // is how far the storage reaches from data, so that no element of the
    // array, and no view of it, lies outside. Throws std::invalid_argument when
    // shape and strides don't match or the layout does not fit.
    MultiArray(void* data, std::size_t capacityBytes, ArrayDataType type, Shape shape, Shape strides,
        std::shared_ptr<void> owner);

    // A dense, zero-filled array of its own (strides row-major).
    static MultiArray zeros(ArrayDataType type, Shape shape);

    // Row-major strides of a dense layout.
    static Shape denseStrides(const Shape& shape);

    void* data() const { return m_data; }
    std::size_t capacityBytes() const { return m_capacityBytes; }
    ArrayDataType dataType() const { return m_type; }
    const Shape& shape() const { return m_shape; }
    const Shape& strides() const { return m_strides; }
    const std::shared_ptr<void>& owner() const { return m_owner; }

    // The number of elements: the product of the shape (1 for an empty shape).
    std::int64_t count() const;

    // True when the strides are those of a dense row-major layout.
    bool isContiguous() const;

    // Elements from the first to one past the last that the layout reaches.
    std::int64_t storageSpan() const;

    // The storage offset, in elements, of a logical index in row-major order.
    std::int64_t storageOffset(std::int64_t logicalIndex) const;

    // Reads or writes one element, by logical row-major index, converting
    // from and to double. Checked: throws std::out_of_range.
    double value(std::int64_t logicalIndex) const;
    void setValue(std::int64_t logicalIndex, double value);

    // Typed access to the storage; throws std::logic_error for another type.
    template <typename T> T* pointer() const;

    // Copies every element, honouring both layouts, into a dense vector of
    // floats (any numeric type is converted).
    std::vector<float> toFloats() const;

    // Copies values into the array in logical order, honouring its strides;
    // values.size() must equal count().
    void assign(std::span<const float> values);

    bool sameStorage(const MultiArray& other) const { return m_data == other.m_data; }

private:
    void* m_data;
    std::size_t m_capacityBytes;
    ArrayDataType m_type;
    Shape m_shape;
    Shape m_strides;
    std::shared_ptr<void> m_owner;
};

} // namespace platform
