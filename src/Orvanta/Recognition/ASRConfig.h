// The recogniser's configuration: the rate of the samples it is given (for
// durations) and the decoder's settings.
#pragma once

#include <cstdint>

#include "Orvanta/Recognition/TdtConfig.h"

namespace orvanta {

struct ASRConfig {
    std::int64_t sampleRate;
    TdtConfig tdtConfig;

    static const ASRConfig& defaults()
    {
        static const ASRConfig config { 16000, TdtConfig::defaults() };
        return config;
    }
    bool operator==(const ASRConfig&) const = default;
};

} // namespace orvanta
