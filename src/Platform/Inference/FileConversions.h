// The conversions by which the built-in hub turns small upstream files into
// the files the speech package reads. Each takes the upstream bytes and gives
// the converted bytes, or throws std::invalid_argument naming what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Inference/PublishedModels.h"

namespace platform::FileConversions {

// "piece id" lines, split at the last space -> {"id": "piece", ...} in id order.
std::string parakeetVocabulary(std::string_view tokens);

// A tokenizer.json whose model.vocab maps symbols to ids -> {"vocab": {...}}.
std::string kokoroVocabulary(std::string_view tokenizer);

// 510 rows of 256 little-endian floats, row n − 1 serving n phonemes -> an
// object keyed by the id count n + 2, each value the row's 256 numbers.
std::string kokoroVoice(std::string_view voice);

// Word -> phonemes (or an object whose "DEFAULT" is one), gold over silver ->
// {"lower": {word: [token, ...]}, "caseSensitive": {...}}: one token per code
// point, "ɾ" written "T" and "ʔ" written "t"; words with capitals are case-sensitive.
std::string pronunciationLexicon(std::string_view gold, std::string_view silver);

// The small lexicon served when the dataset cannot be had: the function words
// that espeak-ng stresses too much when they stand alone.
std::string builtInLexicon();

// Runs a conversion on the bytes of its inputs, in the table's order.
std::string convert(ConvertedFile::Conversion conversion, const std::vector<std::string>& inputs);

} // namespace platform::FileConversions
