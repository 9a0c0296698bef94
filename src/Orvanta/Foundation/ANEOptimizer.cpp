/*
 * Wraps ANEMemoryUtils for recognition and turns its failures into numbered DomainErrors.
 * Everything is static and keeps no state between calls. Conversion to float16 allocates through
 * the same aligned path as any other array, so its allocation failures also carry code -1.
 */
#include "Orvanta/Foundation/ANEOptimizer.h"

#include "Orvanta/Foundation/DomainError.h"
#include "Platform/Inference/Float16.h"

namespace orvanta {

platform::MultiArray ANEOptimizer::createANEAlignedArray(
    const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type)
{
    try {
        // The false leaves the storage uninitialised, so nothing may be read from it before it is
        // written.
        return ANEMemoryUtils::createAlignedArray(shape, type, false);
    } catch (const ANEMemoryError& error) {
        // Both branches carry code -1; only the message tells a failed allocation from a rejected
        // shape.
        if (error.kind() == ANEMemoryError::Kind::allocationFailed)
            throw DomainError(errorDomain, -1, "Failed to allocate ANE-aligned memory");
        throw DomainError(errorDomain, -1, std::string("ANE memory allocation error: ") + error.what());
    } catch (const std::exception& error) {
        throw DomainError(errorDomain, -1, std::string("ANE memory allocation error: ") + error.what());
    }
}

ANEMemoryUtils::Shape ANEOptimizer::calculateOptimalStrides(const ANEMemoryUtils::Shape& shape, platform::ArrayDataType)
{
    // The type has no effect because padding is counted in elements: a row of 10 takes 16 slots,
    // which is 32 bytes in float16 and 64 in float32.
    return ANEMemoryUtils::calculateOptimalStrides(shape);
}

platform::ComputeUnits ANEOptimizer::optimalComputeUnits(ModelType)
{
    return platform::ComputeUnits::cpuAndNeuralEngine;
}

platform::MultiArray ANEOptimizer::createZeroCopyView(
    const platform::MultiArray& source, const ANEMemoryUtils::Shape& shape, std::int64_t offset)
{
    const auto fail = [] { return DomainError(errorDomain, -2, "View exceeds source array bounds"); };
    if (offset < 0 || offset + ANEMemoryUtils::elementCount(shape) > source.count())
        throw fail();
    // The count test above ignores row padding, so a view can pass it and still be refused here,
    // with the same error.
    auto view = ANEMemoryUtils::viewInside(source, offset, shape, ANEMemoryUtils::calculateOptimalStrides(shape));
    if (!view)
        throw fail();
    return *view;
}

void ANEOptimizer::prefetchToNeuralEngine(const platform::MultiArray& array)
{
    const auto count = array.count();
    if (count < 1)
        return;
    // Volatile keeps the compiler from dropping reads whose values are not used. With a single
    // element both reads hit index 0.
    [[maybe_unused]] volatile double first = array.value(0);
    [[maybe_unused]] volatile double last = array.value(count - 1);
}

platform::MultiArray ANEOptimizer::convertToFloat16(const platform::MultiArray& source)
{
    if (source.dataType() != platform::ArrayDataType::float32)
        throw DomainError(errorDomain, -3, "Input must be float32");
    auto target = createANEAlignedArray(source.shape(), platform::ArrayDataType::float16);
    const auto* input = source.pointer<float>();
    auto* output = target.pointer<std::uint16_t>();
    // The two arrays may have different strides, for instance when source is a view, so each index
    // is mapped separately and a flat copy would misplace rows. The target's padding slots stay
    // unwritten.
    for (std::int64_t index = 0; index < source.count(); ++index)
        output[target.storageOffset(index)] = platform::floatToHalf(input[source.storageOffset(index)]);
    return target;
}

} // namespace orvanta
