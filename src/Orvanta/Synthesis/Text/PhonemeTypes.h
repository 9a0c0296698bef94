// The two shapes in which synthesis holds phonemes: the set of tokens a
// vocabulary knows, and a lexicon from a word to its tokens in spoken order.
// Keys are compared as stored; text that reaches them is in normalisation form C.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvanta {

using PhonemeSet = std::unordered_set<std::string>;
using PhonemeLexicon = std::unordered_map<std::string, std::vector<std::string>>;

} // namespace orvanta
