/*
 * Checks the reuse of arrays by a pool that keeps idle ones by shape and element type. Arrays
 * return through recycle and leave through rent, last in first out, and may be cleared at either
 * point.
 */
#include <gtest/gtest.h>

#include "Orvanta/Synthesis/MultiArrayPool.h"

namespace {

using orvanta::MultiArrayPool;
using platform::ArrayDataType;

TEST(MultiArrayPoolTest, HandsOutTheLastReturnedArrayFirst)
{
    MultiArrayPool pool;
    auto a = pool.rent({ 1, 9 }, ArrayDataType::float32, false);
    auto b = pool.rent({ 1, 9 }, ArrayDataType::float32, false);
    EXPECT_FALSE(a.sameStorage(b)); // nothing pooled yet: two new arrays
    pool.recycle(a, false);
    pool.recycle(b, false);
    // This rental is not given back, so the next one has to reach the array beneath it.
    EXPECT_TRUE(pool.rent({ 1, 9 }, ArrayDataType::float32, false).sameStorage(b));
    EXPECT_TRUE(pool.rent({ 1, 9 }, ArrayDataType::float32, false).sameStorage(a));
    // Another order of the same dimensions, or another type, is another kind.
    pool.recycle(a, false);
    // The idle array a stays in the pool through both rentals, so it is passed over because of its
    // kind and not because it is gone.
    EXPECT_FALSE(pool.rent({ 9, 1 }, ArrayDataType::float32, false).sameStorage(a));
    EXPECT_FALSE(pool.rent({ 1, 9 }, ArrayDataType::int32, false).sameStorage(a));
}

TEST(MultiArrayPoolTest, ZeroFillOnlyWhenAsked)
{
    MultiArrayPool pool;
    auto array = pool.rent({ 1, 4 }, ArrayDataType::int32, false);
    array.setValue(2, 7);
    pool.recycle(array, false);
    auto kept = pool.rent({ 1, 4 }, ArrayDataType::int32, false);
    // The old content survives a round trip, so a caller that doesn't ask for zeros must overwrite
    // every element.
    EXPECT_EQ(kept.value(2), 7);
    pool.recycle(kept, false);
    EXPECT_EQ(pool.rent({ 1, 4 }, ArrayDataType::int32, true).value(2), 0);
    auto phases = pool.rent({ 1, 9 }, ArrayDataType::float32, false);
    phases.setValue(0, 1.5);
    // Cleared on the way in this time; the rental below asks for no zeros and still gets 0.
    pool.recycle(phases, true);
    EXPECT_EQ(pool.rent({ 1, 9 }, ArrayDataType::float32, false).value(0), 0);
}

TEST(MultiArrayPoolTest, PreallocateTopsUpToTheCount)
{
    struct Case {
        int held;
        int wanted;
        size_t after;
    };
    // The result is the larger of held and wanted: a surplus is kept, and a count of zero or less
    // adds nothing.
    for (const Case c : { Case { 5, 3, 5 }, Case { 1, 4, 4 }, Case { 2, 0, 2 }, Case { 2, -1, 2 } }) {
        SCOPED_TRACE(c.wanted);
        MultiArrayPool pool;
        for (int index = 0; index < c.held; ++index)
            pool.recycle(platform::MultiArray::zeros(ArrayDataType::int32, { 1, 124 }), false);
        pool.preallocate({ 1, 124 }, ArrayDataType::int32, c.wanted, false);
        EXPECT_EQ(pool.idleCount({ 1, 124 }, ArrayDataType::int32), c.after);
    }
}

} // namespace
