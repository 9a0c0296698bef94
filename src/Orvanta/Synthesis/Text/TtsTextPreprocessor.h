// Rewrites the text of a synthesis request so that it reads aloud well:
// commas, numeric ranges, currency amounts, clock times, decimals, units after
// a number, common abbreviations and inline alias markup; last, inline
// pronunciations are taken out as phonetic overrides. Whole numbers that no
// rule rewrites stay digits: the chunker spells them later.
#pragma once

#include <string_view>

#include "Orvanta/Synthesis/Text/TtsPreprocessingResult.h"

namespace orvanta::TtsTextPreprocessor {

// Never fails. Thread-safe: the patterns are compiled once and shared.
// Text that is not valid UTF-8 has each bad byte read as U+FFFD.
TtsPreprocessingResult preprocessDetailed(std::string_view text);

} // namespace orvanta::TtsTextPreprocessor
