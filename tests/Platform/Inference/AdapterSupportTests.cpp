/*
 * Fills strided source arrays with their own logical indices, packs each into a dense target with
 * packInto and expects the target to count up from 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Inference/ParakeetAdapterSupport.h"

namespace {

using platform::ArrayDataType;
using platform::MultiArray;

// Source layouts that packInto must read element by element in logical order.
TEST(PackInto, ReadsEveryLayoutInLogicalOrder)
{
    struct Case {
        const char* name;
        MultiArray::Shape shape;
        MultiArray::Shape strides;
    };
    const Case cases[] {
        { "dense", { 2, 3 }, { 3, 1 } },
        { "padded rows of one column, as the step arrays are", { 1, 5, 1 }, { 80, 16, 1 } },
        { "padded rows", { 2, 3 }, { 16, 1 } },
        { "transposed", { 3, 2 }, { 1, 3 } },
        { "inner axis of one with a stride", { 4, 1 }, { 2, 7 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The span is the offset of the last element plus one. For shape 2 by 3 with strides 16
        // and 1 that is 1 + 16 + 2 = 19 floats for 6 elements.
        std::int64_t span = 1;
        for (size_t axis = 0; axis < test.shape.size(); ++axis)
            span += (test.shape[axis] - 1) * test.strides[axis];
        // Gaps between elements keep -1, which is no valid index, so a copy that reads padding
        // shows up in the comparison.
        auto storage = std::make_shared<std::vector<float>>(static_cast<size_t>(span), -1.0f);
        MultiArray source(storage->data(), storage->size() * sizeof(float), ArrayDataType::float32, test.shape,
            test.strides, storage);
        for (std::int64_t index = 0; index < source.count(); ++index)
            source.setValue(index, static_cast<double>(index));

        auto target = MultiArray::zeros(ArrayDataType::float32, test.shape);
        platform::packInto(source, target);
        for (std::int64_t index = 0; index < target.count(); ++index)
            EXPECT_EQ(target.pointer<float>()[index], static_cast<float>(index)) << "element " << index;
    }
}

} // namespace
