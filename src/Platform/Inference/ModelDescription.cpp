/*
 * Finds a model's input or output feature by exact name in a linear scan, so the first of two
 * equal names wins and an unknown name gives null.
 */
#include "Platform/Inference/ModelDescription.h"

#include <algorithm>

namespace platform {
namespace {

const FeatureDescription* named(const std::vector<FeatureDescription>& features, const std::string& name)
{
    auto found
        = std::find_if(features.begin(), features.end(), [&](const auto& feature) { return feature.name == name; });
    // Points into the vector itself, so it holds only until that vector changes or dies.
    return found == features.end() ? nullptr : &*found;
}

} // namespace

const FeatureDescription* ModelDescription::input(const std::string& name) const
{
    return named(inputs, name);
}

const FeatureDescription* ModelDescription::output(const std::string& name) const
{
    return named(outputs, name);
}

} // namespace platform
