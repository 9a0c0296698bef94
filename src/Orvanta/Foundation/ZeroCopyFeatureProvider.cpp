/*
 * Looks up one output of a finished prediction and wraps its value, under a new name, as a
 * single-entry input dictionary.
 */
#include "Orvanta/Foundation/ZeroCopyFeatureProvider.h"

namespace orvanta {

std::optional<ZeroCopyFeatureProvider> ZeroCopyFeatureProvider::chain(
    const platform::FeatureProvider& previous, const std::string& outputName, const std::string& to)
{
    auto value = previous.featureValue(outputName);
    if (!value)
        return std::nullopt;
    return ZeroCopyFeatureProvider({ { to, std::move(*value) } });
}

} // namespace orvanta
