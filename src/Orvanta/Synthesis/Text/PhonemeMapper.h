// Maps IPA strings, from espeak-ng or from inline pronunciations, onto the
// tokens a synthesis vocabulary knows: symbols it lacks are folded onto near
// ones, two neighbours may join into one token, the rest is dropped.
#pragma once

#include <string>
#include <vector>

#include "Orvanta/Synthesis/Text/PhonemeTypes.h"

namespace orvanta {

namespace PhonemeMapper {

// Every token of the result is in allowed. A string of several scalars that
// can be placed neither whole nor in a pair is mapped scalar by scalar.
// Thread-safe.
std::vector<std::string> mapIPA(const std::vector<std::string>& ipa, const PhonemeSet& allowed);

} // namespace PhonemeMapper
} // namespace orvanta
