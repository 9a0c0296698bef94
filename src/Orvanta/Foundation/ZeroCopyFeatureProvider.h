// A fixed dictionary of named features handed to a model, and the chaining of
// one model's output into the next model's input without copying the array.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Inference/FeatureProvider.h"

namespace orvanta {

class ZeroCopyFeatureProvider : public platform::DictionaryFeatureProvider {
public:
    explicit ZeroCopyFeatureProvider(std::map<std::string, platform::FeatureValue> features)
        : DictionaryFeatureProvider(std::move(features))
    {
    }

    // previous's output outputName under the name to, or nothing when absent.
    static std::optional<ZeroCopyFeatureProvider> chain(
        const platform::FeatureProvider& previous, const std::string& outputName, const std::string& to);
};

} // namespace orvanta
