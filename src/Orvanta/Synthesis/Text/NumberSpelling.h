// Whole numbers in English words, "1234" -> "one thousand two hundred
// thirty-four", by ICU's spell-out rules; English whatever the process's
// locale, since every fixed word that synthesis reads is English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvanta::NumberSpelling {

// Nothing when the rules are missing. Thread-safe: one formatter per thread.
std::optional<std::string> spelledOut(int64_t value);

} // namespace orvanta::NumberSpelling
