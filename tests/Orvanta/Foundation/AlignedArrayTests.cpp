// The aligned model arrays, their views and pool, and the array cache: the
// layout every model input relies on, and the bounds that keep a view inside
// its source.
#include <cstdint>

#include <gtest/gtest.h>

#include "Orvanta/Foundation/ANEMemoryOptimizer.h"
#include "Orvanta/Foundation/ANEMemoryUtils.h"
#include "Orvanta/Foundation/ANEOptimizer.h"
#include "Orvanta/Foundation/DiarizerError.h"
#include "Orvanta/Foundation/DomainError.h"
#include "Orvanta/Foundation/MLArrayCache.h"
#include "Support/LogRecorder.h"

namespace orvanta {
namespace {

using platform::ArrayDataType;
using Shape = ANEMemoryUtils::Shape;

// Strides count elements, while bytes is the whole padded storage.
struct LayoutCase {
    Shape shape;
    ArrayDataType type;
    Shape strides;
    std::size_t bytes;
};

// The innermost row is rounded up to a multiple of 16 elements, whatever the type, and outer
// strides multiply up from it. The shape 1, 3, 10 gives a row of 16, then 3 * 16 = 48, and 48 * 4
// = 192 bytes. Storage is a multiple of 64 bytes, so three float16 values still take 64. A
// one-dimensional array keeps stride 1.
TEST(AlignedArrays, PadTheInnermostRowAndAlignTheStorage)
{
    const LayoutCase cases[] = {
        { { 1, 10 }, ArrayDataType::float32, { 16, 1 }, 64 },
        { { 1, 17 }, ArrayDataType::float32, { 32, 1 }, 128 },
        { { 3 }, ArrayDataType::float16, { 1 }, 64 },
        { { 1, 3, 10 }, ArrayDataType::float32, { 48, 16, 1 }, 192 },
        { { 2, 1, 640 }, ArrayDataType::float32, { 640, 640, 1 }, 5120 },
        { { 1, 240000 }, ArrayDataType::float32, { 240000, 1 }, 960000 },
        { { 2, 5 }, ArrayDataType::float64, { 16, 1 }, 256 },
    };
    for (const auto& layout : cases) {
        SCOPED_TRACE(::testing::PrintToString(layout.shape));
        EXPECT_EQ(ANEMemoryUtils::calculateOptimalStrides(layout.shape), layout.strides);
        const auto array = ANEMemoryUtils::createAlignedArray(layout.shape, layout.type, true);
        EXPECT_EQ(array.strides(), layout.strides);
        EXPECT_EQ(array.capacityBytes(), layout.bytes);
        EXPECT_TRUE(ANEMemoryUtils::isANEAligned(array));
        const auto* bytes = static_cast<const unsigned char*>(array.data());
        // Walks the full capacity, so the padding between and after the rows must be zero as well
        // as the elements.
        for (std::size_t index = 0; index < layout.bytes; ++index)
            ASSERT_EQ(bytes[index], 0) << "byte " << index << " of a zero-cleared array";
    }
    EXPECT_TRUE(ANEMemoryUtils::calculateOptimalStrides({}).empty());
}

TEST(AlignedArrays, ViewsStayInsideTheirSource)
{
    const auto source = ANEOptimizer::createANEAlignedArray({ 1024 }, ArrayDataType::float32);
    ANEMemoryOptimizer optimizer;

    // 768 + 256 = 1024, so this view ends exactly at the end of the source and is the last one
    // allowed.
    const auto last = ANEOptimizer::createZeroCopyView(source, { 256 }, 768);
    // The view's pointer lies inside the source's storage, which shows that nothing was copied.
    EXPECT_EQ(static_cast<const float*>(last.data()), static_cast<const float*>(source.data()) + 768);
    EXPECT_NO_THROW(optimizer.createZeroCopyView(source, { 256 }, 768));
    // This maker takes the offset before the shape, the other two take it after.
    EXPECT_NO_THROW(ANEMemoryUtils::createZeroCopyView(source, 768, { 256 }));

    // The same view moved by one element must be refused by all three makers. Each reports it
    // through its own error type, so a caller has to catch the one that belongs to the maker it
    // uses.
    try {
        ANEOptimizer::createZeroCopyView(source, { 256 }, 769);
        ADD_FAILURE() << "a view one element past the end was made";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), "ANEOptimizer");
        EXPECT_EQ(error.code(), -2);
        EXPECT_STREQ(error.what(), "View exceeds source array bounds");
    }
    try {
        optimizer.createZeroCopyView(source, { 256 }, 769);
        ADD_FAILURE() << "a view one element past the end was made";
    } catch (const DiarizerError& error) {
        EXPECT_EQ(error.kind(), DiarizerError::Kind::invalidArrayBounds);
    }
    try {
        ANEMemoryUtils::createZeroCopyView(source, 769, { 256 });
        ADD_FAILURE() << "a view one element past the end was made";
    } catch (const ANEMemoryError& error) {
        EXPECT_EQ(error.kind(), ANEMemoryError::Kind::invalidShape);
    }
    // Two rows of 10 count 20 elements but lay out over 26: at offset 12 of
    // 32 the count fits and the padded rows would not, so the view is refused.
    const auto small = ANEOptimizer::createANEAlignedArray({ 32 }, ArrayDataType::float32);
    EXPECT_THROW(ANEOptimizer::createZeroCopyView(small, { 2, 10 }, 12), DomainError);
    EXPECT_THROW(optimizer.createZeroCopyView(small, { 2, 10 }, 12), DiarizerError);
    // 6 + 26 = 32, so the padded rows just fit. The 26 comes from a first row padded to 16 and a
    // last row of 10 without its padding.
    EXPECT_NO_THROW(ANEOptimizer::createZeroCopyView(small, { 2, 10 }, 6));
}

TEST(AlignedArrays, PoolSharesAnArrayUntilItsShapeChanges)
{
    ANEMemoryOptimizer optimizer;
    // The first request under a name allocates the array. Later ones with the same name, shape and
    // type get the same storage, so a write through one handle shows in the others.
    auto first = optimizer.getPooledBuffer("frames", { 1, 10 }, ArrayDataType::float32);
    static_cast<float*>(first.data())[0] = 7;
    const auto again = optimizer.getPooledBuffer("frames", { 1, 10 }, ArrayDataType::float32);
    EXPECT_TRUE(again.sameStorage(first));
    EXPECT_EQ(static_cast<const float*>(again.data())[0], 7) << "a pooled array is shared, not cleared";

    // Twelve columns pad to 16 just as ten do, so the old storage would have been big enough. The
    // pool still replaces it, because it goes by the shape and not by the capacity.
    const auto reshaped = optimizer.getPooledBuffer("frames", { 1, 12 }, ArrayDataType::float32);
    EXPECT_FALSE(reshaped.sameStorage(first));
    EXPECT_EQ(static_cast<const float*>(reshaped.data())[0], 0);
    // The element type is part of the match too: the same name and shape with int32 gives new
    // storage, although both types take four bytes.
    EXPECT_FALSE(optimizer.getPooledBuffer("frames", { 1, 12 }, ArrayDataType::int32).sameStorage(reshaped));
}

TEST(AlignedArrays, OptimizedCopyWritesOnlyWhatFits)
{
    ANEMemoryOptimizer optimizer;
    const std::vector<float> ten { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    auto floats = optimizer.createAlignedArray({ 4 }, ArrayDataType::float32);
    // The offset counts elements of the destination. With four slots and offset 1, three of the
    // ten values fit, and slot 0 keeps its zero.
    optimizer.optimizedCopy(ten, floats, 1);
    const auto* written = static_cast<const float*>(floats.data());
    EXPECT_EQ((std::vector<float>(written, written + 4)), (std::vector<float> { 0, 1, 2, 3 }));

    auto integers = optimizer.createAlignedArray({ 4 }, ArrayDataType::int32);
    optimizer.optimizedCopy(ten, integers, 0);
    // Floats are not copied into an int32 array: the first slot would otherwise no longer be 0.
    EXPECT_EQ(static_cast<const std::int32_t*>(integers.data())[0], 0);

    // An offset past the end writes nothing rather than past the storage.
    optimizer.optimizedCopy(ten, floats, 9);
    // The pointer still refers to the same array, whose last slot must keep the 3 from the first
    // copy.
    EXPECT_EQ(written[3], 3);
}

TEST(AlignedArrays, Float16ConversionRefusesOtherTypes)
{
    auto source = ANEOptimizer::createANEAlignedArray({ 3 }, ArrayDataType::float32);
    auto* values = static_cast<float*>(source.data());
    values[0] = 1.5f;
    values[1] = -2.0f;
    // The largest finite float16 value. All three inputs are exact in half precision, so the
    // results can be compared without a tolerance.
    values[2] = 65504.0f;
    const auto half = ANEOptimizer::convertToFloat16(source);
    EXPECT_EQ(half.dataType(), ArrayDataType::float16);
    EXPECT_EQ(half.value(0), 1.5);
    EXPECT_EQ(half.value(1), -2.0);
    EXPECT_EQ(half.value(2), 65504.0);
    try {
        ANEOptimizer::convertToFloat16(ANEOptimizer::createANEAlignedArray({ 3 }, ArrayDataType::int32));
        ADD_FAILURE() << "an int32 array was converted";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.code(), -3);
        EXPECT_STREQ(error.what(), "Input must be float32");
    }
}

TEST(ArrayCache, HandsOutPrewarmedArraysOnceThenAllocates)
{
    MLArrayCache cache;
    const Shape pass { 1, 240000 };
    cache.prewarm({ { pass, ArrayDataType::float32 }, { { 1 }, ArrayDataType::int32 },
        { { 2, 1, 640 }, ArrayDataType::float32 } });
    const MLArrayCache::CacheKey key { pass, ArrayDataType::float32 };
    // Each of the three prewarmed shapes gets five waiting arrays.
    EXPECT_EQ(cache.waitingCount(key), 5u);

    std::vector<platform::MultiArray> taken;
    // Six requests use up the five waiting arrays and force one allocation. Keeping them all in
    // the vector holds every storage alive at once, so none can be reused before the comparison.
    for (int index = 0; index < 6; ++index)
        taken.push_back(cache.getArray(pass, ArrayDataType::float32));
    for (std::size_t a = 0; a < taken.size(); ++a)
        for (std::size_t b = a + 1; b < taken.size(); ++b)
            EXPECT_FALSE(taken[a].sameStorage(taken[b])) << a << " and " << b << " share storage";
    // The array allocated for the sixth request is handed out without being added to the store.
    EXPECT_EQ(cache.waitingCount(key), 0u);

    cache.getArray({ 1, 99 }, ArrayDataType::float32);
    EXPECT_EQ(cache.waitingCount({ { 1, 99 }, ArrayDataType::float32 }), 0u) << "an unwarmed shape is never stored";
}

TEST(ArrayCache, SharesOneHundredArraysAmongTheShapes)
{
    struct Case {
        std::size_t shapes;
        std::size_t perShape;
    };
    // The counts fit 100 divided by the number of shapes, rounded down and capped at 5: 100 / 3 =
    // 33 becomes 5, 100 / 30 is 3, and 100 / 101 is 0, so nothing is prewarmed.
    for (const auto& [shapes, perShape] : { Case { 3, 5 }, Case { 30, 3 }, Case { 101, 0 } }) {
        SCOPED_TRACE(shapes);
        MLArrayCache cache;
        std::vector<std::pair<Shape, ArrayDataType>> pairs;
        // The growing second dimension makes each shape a key of its own; repeated shapes would
        // pool their counts.
        for (std::size_t index = 0; index < shapes; ++index)
            pairs.push_back({ { 1, static_cast<std::int64_t>(index + 1) }, ArrayDataType::float32 });
        cache.prewarm(pairs);
        EXPECT_EQ(cache.waitingCount({ { 1, 1 }, ArrayDataType::float32 }), perShape);
        // The last shape gets as many as the first, so the arrays are shared evenly and not used
        // up by the shapes at the front of the list.
        EXPECT_EQ(cache.waitingCount({ pairs.back().first, ArrayDataType::float32 }), perShape);
    }
    testing_support::LogRecorder log;
    // With no shapes there is nothing to divide the hundred by, so an empty list has to pass
    // through without computing a share.
    MLArrayCache().prewarm({});
    EXPECT_TRUE(log.contains("Pre-warming cache with 0 shapes"));
}

} // namespace
TEST(AlignedArrays, ErrorsKeepTheirKindAndFixedSentence)
{
    using Kind = DiarizerError::Kind;
    // Only processingFailed carries a detail here, and its sentence puts a prefix before it. The
    // other kinds have a fixed text that needs no detail.
    const std::pair<DiarizerError, const char*> diarizerCases[] = {
        { DiarizerError(Kind::processingFailed, "no frames"), "Processing failed: no frames" },
        { DiarizerError(Kind::notInitialized), "Diarization system not initialized. Call initialize() first." },
        { DiarizerError(Kind::modelDownloadFailed), "Failed to download required models." },
        { DiarizerError(Kind::modelCompilationFailed), "Failed to compile CoreML models." },
        { DiarizerError(Kind::embeddingExtractionFailed), "Failed to extract speaker embedding from audio." },
        { DiarizerError(Kind::invalidAudioData), "Invalid audio data provided." },
        { DiarizerError(Kind::memoryAllocationFailed), "Failed to allocate ANE-aligned memory." },
        { DiarizerError(Kind::invalidArrayBounds), "Array bounds exceeded for zero-copy view." },
    };
    for (const auto& [error, description] : diarizerCases) {
        SCOPED_TRACE(description);
        EXPECT_STREQ(error.what(), description);
    }
    // message() returns the bare detail, whereas what() returns the sentence with the prefix.
    EXPECT_EQ(DiarizerError(Kind::processingFailed, "no frames").message(), "no frames");
    EXPECT_EQ(DiarizerError(Kind::invalidArrayBounds).kind(), Kind::invalidArrayBounds);

    using MemoryKind = ANEMemoryError::Kind;
    // For memory errors the text is just the name of the kind, so renaming a kind without its
    // string, or the reverse, breaks the match callers may see in logs.
    const std::pair<MemoryKind, const char*> memoryCases[] = {
        { MemoryKind::allocationFailed, "allocationFailed" },
        { MemoryKind::invalidShape, "invalidShape" },
        { MemoryKind::unsupportedDataType, "unsupportedDataType" },
    };
    for (const auto& [kind, description] : memoryCases) {
        SCOPED_TRACE(description);
        EXPECT_STREQ(ANEMemoryError(kind).what(), description);
        EXPECT_EQ(ANEMemoryError(kind).kind(), kind);
    }
}

} // namespace orvanta
