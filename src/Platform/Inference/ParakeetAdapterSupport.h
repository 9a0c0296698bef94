// Small checks and conversions that the Parakeet adapters share: reading a
// named input as an array of an expected type and rank, and packing arrays
// with padded rows into the dense scratch arrays that ONNX Runtime takes.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Inference/FeatureProvider.h"
#include "Platform/Inference/MultiArray.h"

namespace platform {

// The array under name, checked for type and rank. Throws ModelError
// (missingFeature) naming the feature.
MultiArray requireArray(const FeatureProvider& input, const std::string& name, ArrayDataType type, size_t rank);

// Element 0 of an integer or float array under name, as an integer.
std::int64_t requireScalar(const FeatureProvider& input, const std::string& name);

// Copies source, through its strides, into the dense array target of the
// same type and element count.
void packInto(const MultiArray& source, MultiArray& target);

} // namespace platform
