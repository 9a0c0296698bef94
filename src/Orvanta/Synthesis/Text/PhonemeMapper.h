// Maps IPA strings, from espeak-ng or from inline pronunciations, onto the
// tokens a synthesis vocabulary knows: symbols it lacks are folded onto near
// ones, two neighbours may join into one token, the rest is dropped.
#pragma once

#include <string>
#include <vector>

#include "Orvanta/Synthesis/Text/PhonemeTypes.h"

namespace orvanta {

namespace PhonemeMapper {

// Every token of the result is in allowed. Thread-safe.
std::vector<std::string> mapIPA(const std::vector<std::string>& ipa, const PhonemeSet& allowed);

// The same for whole IPA words, as espeak-ng answers a word it reads as
// several: a word that cannot be placed whole is mapped scalar by scalar.
std::vector<std::string> mapIPAPieces(const std::vector<std::string>& pieces, const PhonemeSet& allowed);

} // namespace PhonemeMapper
} // namespace orvanta
