// Named values handed to a model and received from it: arrays, integers,
// numbers and strings under feature names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Inference/MultiArray.h"

namespace platform {

using FeatureValue = std::variant<MultiArray, std::int64_t, double, std::string>;

class FeatureProvider {
public:
    virtual ~FeatureProvider() = default;
    virtual std::vector<std::string> featureNames() const = 0;
    virtual std::optional<FeatureValue> featureValue(const std::string& name) const = 0;

    // The array under name, or nothing when it is absent or not an array.
    std::optional<MultiArray> array(const std::string& name) const;
};

// A provider over a fixed dictionary of features.
class DictionaryFeatureProvider : public FeatureProvider {
public:
    DictionaryFeatureProvider() = default;
    explicit DictionaryFeatureProvider(std::map<std::string, FeatureValue> features)
        : m_features(std::move(features))
    {
    }

    std::vector<std::string> featureNames() const override;
    std::optional<FeatureValue> featureValue(const std::string& name) const override;

    void set(const std::string& name, FeatureValue value) { m_features.insert_or_assign(name, std::move(value)); }
    const std::map<std::string, FeatureValue>& features() const { return m_features; }

private:
    std::map<std::string, FeatureValue> m_features;
};

} // namespace platform
