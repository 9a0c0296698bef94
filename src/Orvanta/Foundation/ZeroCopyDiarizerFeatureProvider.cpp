/*
 * Builds the feature maps for model runs, either by carrying one output of an earlier provider
 * forward or by pairing waveforms with masks.
 */
#include "Orvanta/Foundation/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>

namespace orvanta {

std::optional<ZeroCopyDiarizerFeatureProvider> ZeroCopyDiarizerFeatureProvider::chain(
    const platform::FeatureProvider& previous, const std::string& outputName, const std::string& to,
    std::map<std::string, platform::FeatureValue> additionalFeatures)
{
    auto value = previous.featureValue(outputName);
    if (!value)
        return std::nullopt;
    // The map is this function's own parameter, taken by value, so it can be changed and then
    // moved from.
    additionalFeatures.insert_or_assign(to, std::move(*value));
    return ZeroCopyDiarizerFeatureProvider(std::move(additionalFeatures));
}

std::vector<ZeroCopyDiarizerFeatureProvider> ZeroCopyDiarizerFeatureProvider::batchProvider(
    const std::vector<platform::MultiArray>& waveforms, const std::vector<platform::MultiArray>& masks)
{
    std::vector<ZeroCopyDiarizerFeatureProvider> providers;
    // Pairs go by index: 3 waveforms and 2 masks give 2 providers, and the third waveform is
    // ignored.
    const auto pairs = std::min(waveforms.size(), masks.size());
    for (size_t index = 0; index < pairs; ++index)
        providers.emplace_back(std::map<std::string, platform::FeatureValue> {
            { "waveform", waveforms[index] }, { "mask", masks[index] } });
    return providers;
}

} // namespace orvanta
