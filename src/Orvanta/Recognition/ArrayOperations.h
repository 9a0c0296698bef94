// Small operations on model arrays that the decoder and the recogniser use:
// fill, copy and describe.
#pragma once

#include <string>

#include "Platform/Inference/MultiArray.h"

namespace orvanta {

// Sets every element to value.
void resetData(platform::MultiArray& array, double value);

// Copies source's elements into target, in logical order; source must hold
// at least as many elements.
void copyData(platform::MultiArray& target, const platform::MultiArray& source);

// The shape joined by "x": 2x1x640.
std::string shapeString(const platform::MultiArray& array);

// The shape as a bracketed list: [1, 1024, 188].
std::string shapeList(const platform::MultiArray::Shape& shape);

} // namespace orvanta
