// The aligned-array operations of recognition: arrays that are not
// zero-filled (their users write every element they read), bounded views,
// and float32 to float16 conversion. Failures are DomainErrors of domain
// "ANEOptimizer": -1 allocation, -2 view bounds, -3 input type.
#pragma once

#include "Orvanta/Foundation/ANEMemoryUtils.h"
#include "Platform/Inference/ModelConfiguration.h"

namespace orvanta {

struct ANEOptimizer {
    enum class ModelType { encoder, decoder, joint };

    static constexpr const char* errorDomain = "ANEOptimizer";

    static platform::MultiArray createANEAlignedArray(const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type);
    static ANEMemoryUtils::Shape calculateOptimalStrides(
        const ANEMemoryUtils::Shape& shape, platform::ArrayDataType type);
    static platform::ComputeUnits optimalComputeUnits(ModelType type);
    static platform::MultiArray createZeroCopyView(
        const platform::MultiArray& source, const ANEMemoryUtils::Shape& shape, std::int64_t offset);
    // Reads the first and the last element, so their lines are warm.
    static void prefetchToNeuralEngine(const platform::MultiArray& array);
    // A new float16 array of source's shape; every element converted, through
    // both arrays' strides.
    static platform::MultiArray convertToFloat16(const platform::MultiArray& source);
};

} // namespace orvanta
