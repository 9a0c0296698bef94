// What the tests of the text side share: a vocabulary of English phoneme
// symbols as Kokoro spells them, a lexicon written token by token, and the
// published lexicon when scripts/setup has fetched it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Orvanta/Synthesis/Text/PhonemeTypes.h"

namespace testing_support {

// Punctuation, " ", the Latin letters but "g", the English IPA symbols, the
// stress and length marks and the capitals that stand for diphthongs.
orvanta::PhonemeSet englishPhonemes();

// "word" -> one token per scalar of its phonemes.
orvanta::PhonemeLexicon lexiconOf(std::initializer_list<std::pair<const char*, const char*>> words);

// The published gold and silver lexicons converted as the hub serves them,
// or nothing when they are not on this machine.
std::optional<std::string> publishedLexiconFile();

} // namespace testing_support
