// The recognition vocabulary: each token id with the text piece it stands
// for, read from the JSON object of a repository's vocabulary file,
// {"0": "<unk>", "1": "\u2581the", ...}. Keys that are not decimal ids are
// skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace orvanta {

using Vocabulary = std::map<std::int64_t, std::string>;

// Throws std::invalid_argument naming what is wrong: not JSON, not an object
// (which would load as empty and make every transcript empty), or a piece
// that is not text.
Vocabulary parseVocabulary(std::string_view text);

} // namespace orvanta
