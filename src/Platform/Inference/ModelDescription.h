// The features a model takes and gives: names, types and shapes, where a
// dimension of -1 may take any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Inference/MultiArray.h"

namespace platform {

struct FeatureDescription {
    std::string name;
    ArrayDataType dataType;
    MultiArray::Shape shape;
};

struct ModelDescription {
    std::vector<FeatureDescription> inputs;
    std::vector<FeatureDescription> outputs;

    const FeatureDescription* input(const std::string& name) const;
    const FeatureDescription* output(const std::string& name) const;
};

} // namespace platform
