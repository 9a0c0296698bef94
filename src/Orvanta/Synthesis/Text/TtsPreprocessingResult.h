// The text of a synthesis request as it is to be read aloud, with the inline
// pronunciations that were removed from it.
#pragma once

#include <string>
#include <vector>

#include "Orvanta/Synthesis/Text/TtsPhoneticOverride.h"

namespace orvanta {

struct TtsPreprocessingResult {
    std::string text;
    // In the order in which their markup stood in the text.
    std::vector<TtsPhoneticOverride> phoneticOverrides;

    bool operator==(const TtsPreprocessingResult&) const = default;
};

} // namespace orvanta
