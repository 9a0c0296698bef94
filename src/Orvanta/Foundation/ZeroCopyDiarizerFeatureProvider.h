// The diarizers' feature dictionary: chaining with further features, and one
// provider per waveform and mask pair for batched runs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Inference/FeatureProvider.h"

namespace orvanta {

class ZeroCopyDiarizerFeatureProvider : public platform::DictionaryFeatureProvider {
public:
    explicit ZeroCopyDiarizerFeatureProvider(std::map<std::string, platform::FeatureValue> features)
        : DictionaryFeatureProvider(std::move(features))
    {
    }

    // additionalFeatures plus previous's output outputName under to (which
    // replaces an additional feature of that name); nothing when absent.
    static std::optional<ZeroCopyDiarizerFeatureProvider> chain(const platform::FeatureProvider& previous,
        const std::string& outputName, const std::string& to,
        std::map<std::string, platform::FeatureValue> additionalFeatures = {});

    // "waveform" and "mask" pairs, as many as the shorter list holds.
    static std::vector<ZeroCopyDiarizerFeatureProvider> batchProvider(
        const std::vector<platform::MultiArray>& waveforms, const std::vector<platform::MultiArray>& masks);
};

} // namespace orvanta
