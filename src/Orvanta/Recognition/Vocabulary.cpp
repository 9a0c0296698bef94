/*
 * Turns the vocabulary text into an ordered map from id to piece. The JSON is parsed without
 * exceptions, so bad text shows up as a discarded document. A key that fails the strict id check
 * is dropped, while a value that is not text ends the whole load.
 */
#include "Orvanta/Recognition/Vocabulary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace orvanta {
namespace {

// A decimal id: an optional sign and digits, nothing else, in 64 bits.
std::optional<std::int64_t> parseTokenId(const std::string& key)
{
    const size_t digits = !key.empty() && (key[0] == '+' || key[0] == '-') ? 1 : 0;
    if (key.size() == digits
        || !std::all_of(key.begin() + static_cast<std::ptrdiff_t>(digits), key.end(),
            [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    // std::from_chars accepts a minus but no plus, so a plus is stepped over: "+7" is read from
    // "7".
    const char* begin = key.data() + (key[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    auto [next, error] = std::from_chars(begin, key.data() + key.size(), value);
    // Digits that overflow 64 bits end here, and their key is skipped like any other non-id.
    if (error != std::errc() || next != key.data() + key.size())
        return std::nullopt;
    return value;
}

} // namespace

Vocabulary parseVocabulary(std::string_view text)
{
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw std::invalid_argument("the vocabulary is not JSON");
    if (!document.is_object())
        throw std::invalid_argument("the vocabulary is not a JSON object");
    Vocabulary vocabulary;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string())
            throw std::invalid_argument("the piece of \"" + key + "\" is not text");
        // "07" and "7" both give id 7, and the one visited later overwrites the other.
        if (auto id = parseTokenId(key))
            vocabulary[*id] = value.get<std::string>();
    }
    return vocabulary;
}

} // namespace orvanta
