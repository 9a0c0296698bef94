// Cuts normalised text into chunks of phoneme tokens that each fit one model
// input: at sentence ends first, then after ",", ";" and ":", and last at word
// boundaries; runs of short sentences are merged. Words take their tokens from
// the lexicons, espeak-ng, number spell-out or letter names, and an inline
// pronunciation replaces the tokens of the word whose running index it names.
#pragma once

#include <string_view>
#include <vector>

#include "Orvanta/Synthesis/Text/PhonemeTypes.h"
#include "Orvanta/Synthesis/Text/TextChunk.h"
#include "Orvanta/Synthesis/Text/TtsPhoneticOverride.h"

namespace orvanta::KokoroChunker {

// The chunks in text order, possibly none. Every token is in allowedPhonemes,
// but for the " " between two words. The capacity of a chunk is targetTokens
// less the two boundary ids, twelve tokens of headroom, and one more with a
// language token. Throws only what espeak-ng's converter throws
// (EspeakG2P::EspeakG2PError). Thread-safe; espeak-ng calls are serialised.
std::vector<TextChunk> chunk(std::string_view text, const PhonemeLexicon& wordToPhonemes,
    const PhonemeLexicon& caseSensitiveLexicon, int targetTokens, bool hasLanguageToken,
    const PhonemeSet& allowedPhonemes, const std::vector<TtsPhoneticOverride>& phoneticOverrides);

} // namespace orvanta::KokoroChunker
