/*
 * Reads features by name: array() goes through the virtual featureValue(), so it serves every kind
 * of provider, while the dictionary provider answers from its map.
 */
#include "Platform/Inference/FeatureProvider.h"

namespace platform {

std::optional<MultiArray> FeatureProvider::array(const std::string& name) const
{
    auto value = featureValue(name);
    if (!value)
        return std::nullopt;
    if (auto* array = std::get_if<MultiArray>(&*value))
        return *array;
    return std::nullopt;
}

std::vector<std::string> DictionaryFeatureProvider::featureNames() const
{
    std::vector<std::string> names;
    names.reserve(m_features.size());
    // The map iterates in key order, so the names come out sorted.
    for (const auto& [name, value] : m_features)
        names.push_back(name);
    return names;
}

std::optional<FeatureValue> DictionaryFeatureProvider::featureValue(const std::string& name) const
{
    auto found = m_features.find(name);
    if (found == m_features.end())
        return std::nullopt;
    return found->second;
}

} // namespace platform
