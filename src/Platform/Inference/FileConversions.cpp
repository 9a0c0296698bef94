/*
 * Turns the bytes of small upstream files into JSON text, entirely in memory and without shared
 * state. convert() checks the number of inputs and hands them to the function for the chosen
 * conversion. Each of those checks the shape of its input before it builds anything from it and
 * reports a bad file as std::invalid_argument. Both lexicon builders split phonemes with
 * phonemeTokens(), so a built-in entry and a converted one have the same form.
 */
#include "Platform/Inference/FileConversions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Platform/Base/UnicodeText.h"

namespace platform::FileConversions {
namespace {

using Json = nlohmann::json;

constexpr size_t voiceRows = 510;
constexpr size_t voiceWidth = 256;
// The ids of a voice row's input: its phonemes and a boundary id at each end.
constexpr size_t boundaryIds = 2;

Json parseObject(std::string_view bytes, std::string_view what)
{
    // With exceptions turned off, malformed text comes back as a discarded value, so it gives the
    // same error as JSON of another kind.
    Json json = Json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw std::invalid_argument(fmt::format("{} is not a JSON object", what));
    return json;
}

// One token per code point of a phoneme string, with the two symbols that
// the synthesis vocabulary spells differently.
Json phonemeTokens(std::string_view phonemes)
{
    Json tokens = Json::array();
    for (size_t index = 0; index < phonemes.size();) {
        const auto lead = static_cast<unsigned char>(phonemes[index]);
        // The lead byte alone gives the length of a UTF-8 sequence: "ɾ" starts with 0xc9, which is
        // below 0xe0, so it takes two bytes. If the text ends inside a sequence, substr returns
        // the bytes that are left and the loop ends.
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        const std::string_view token = phonemes.substr(index, length);
        if (token == "\u027e")
            tokens.push_back("T");
        else if (token == "\u0294")
            tokens.push_back("t");
        else
            tokens.push_back(std::string(token));
        index += length;
    }
    return tokens;
}

bool hasCapital(std::string_view word)
{
    for (size_t index = 0; index < word.size(); ++index) {
        const auto c = static_cast<unsigned char>(word[index]);
        if (c >= 'A' && c <= 'Z')
            return true;
        // Latin-1 capitals, U+00C0 to U+00DE without the multiplication sign.
        if (c == 0xc3 && index + 1 < word.size()) {
            // In UTF-8 these letters are 0xc3 followed by 0x80 to 0x9e; "É" is 0xc3 0x89. The byte
            // 0x97 is the multiplication sign.
            const auto next = static_cast<unsigned char>(word[index + 1]);
            if (next >= 0x80 && next <= 0x9e && next != 0x97)
                return true;
        }
    }
    return false;
}

void addLexicon(const Json& source, Json& lower, Json& caseSensitive)
{
    for (const auto& [word, value] : source.items()) {
        const Json* phonemes = &value;
        if (value.is_object()) {
            auto found = value.find("DEFAULT");
            phonemes = found == value.end() ? nullptr : &*found;
        }
        // A word without a usable string is left out rather than refused. In the second lexicon
        // added, such a word leaves the entry of the first one in place.
        if (phonemes == nullptr || !phonemes->is_string())
            continue;
        (hasCapital(word) ? caseSensitive : lower)[word] = phonemeTokens(phonemes->get<std::string>());
    }
}

} // namespace

std::string parakeetVocabulary(std::string_view tokens)
{
    // Keyed by number, so that id 2 comes before id 10; when an id occurs twice, the later line
    // wins.
    std::map<long, std::string> pieces;
    while (!tokens.empty()) {
        const size_t end = tokens.find('\n');
        std::string_view line = tokens.substr(0, end);
        tokens = end == std::string_view::npos ? std::string_view() : tokens.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // The last space is the separator because a piece may hold spaces itself: "a b 12" is the
        // piece "a b" with id 12.
        const size_t space = line.rfind(' ');
        long id = -1;
        const std::string_view idText = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        auto [rest, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // The digits must fill the rest of the line: "12x" stops early, an empty id fails to
        // parse, and "-1" parses but is refused as negative.
        if (space == std::string_view::npos || error != std::errc() || rest != idText.data() + idText.size() || id < 0)
            throw std::invalid_argument(fmt::format("the vocabulary line \"{}\" is not \"piece id\"", line));
        const std::string_view piece = line.substr(0, space);
        // dump() would throw the JSON library's own exception on invalid UTF-8; checking here
        // keeps the failure an std::invalid_argument that names the id.
        if (!platform::isValidUtf8(piece))
            throw std::invalid_argument(fmt::format("the vocabulary piece of id {} is not UTF-8", id));
        pieces[id] = std::string(piece);
    }
    if (pieces.empty())
        throw std::invalid_argument("the vocabulary is empty");
    // The ordered type keeps the order of insertion. A plain object would sort its keys as text
    // and put "10" before "2".
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [id, piece] : pieces)
        json[std::to_string(id)] = piece;
    return json.dump();
}

std::string kokoroVocabulary(std::string_view tokenizer)
{
    const Json json = parseObject(tokenizer, "the tokenizer");
    const auto model = json.find("model");
    if (model == json.end() || !model->is_object() || !model->contains("vocab") || !(*model)["vocab"].is_object())
        throw std::invalid_argument("the tokenizer has no model.vocab object");
    // Parsed a second time as ordered JSON, because the first object has sorted its keys and lost
    // the file's order. The checks above make both lookups here succeed.
    nlohmann::ordered_json vocabulary = nlohmann::ordered_json::parse(tokenizer)["model"]["vocab"];
    for (const auto& [symbol, id] : vocabulary.items()) {
        if (!id.is_number_integer())
            throw std::invalid_argument(fmt::format("the id of \"{}\" in model.vocab is not an integer", symbol));
    }
    return nlohmann::ordered_json { { "vocab", vocabulary } }.dump();
}

std::string kokoroVoice(std::string_view voice)
{
    // 510 × 256 × 4 = 522,240 bytes. The copies below rely on this exact size and check no offset
    // themselves.
    if (voice.size() != voiceRows * voiceWidth * sizeof(float))
        throw std::invalid_argument(
            fmt::format("a voice holds {} bytes, not {}", voiceRows * voiceWidth * sizeof(float), voice.size()));
    std::string text = "{";
    for (size_t row = 0; row < voiceRows; ++row) {
        // The key is the id count, not the row number: row 0 serves one phoneme and gets "3", row
        // 509 serves 510 and gets "512".
        fmt::format_to(std::back_inserter(text), "{}\"{}\":[", row == 0 ? "" : ",", row + 1 + boundaryIds);
        for (size_t column = 0; column < voiceWidth; ++column) {
            std::array<char, sizeof(float)> bytes {};
            std::memcpy(bytes.data(), voice.data() + (row * voiceWidth + column) * sizeof(float), sizeof(float));
            if constexpr (std::endian::native == std::endian::big)
                std::reverse(bytes.begin(), bytes.end());
            const float value = std::bit_cast<float>(bytes);
            // JSON has no notation for infinity or NaN, so one such number refuses the whole
            // voice.
            if (!std::isfinite(value))
                throw std::invalid_argument("a voice holds a number that is not finite");
            // Without a precision, fmt writes the shortest decimal that reads back as the same
            // float, so no value changes.
            fmt::format_to(std::back_inserter(text), "{}{}", column == 0 ? "" : ",", value);
        }
        text += "]";
    }
    text += "}";
    return text;
}

std::string pronunciationLexicon(std::string_view gold, std::string_view silver)
{
    const Json goldJson = parseObject(gold, "the gold lexicon");
    const Json silverJson = parseObject(silver, "the silver lexicon");
    Json lower = Json::object();
    Json caseSensitive = Json::object();
    // Silver goes in first so that gold overwrites it. A word's capitals alone decide its object,
    // so both entries for a word meet under the same key.
    addLexicon(silverJson, lower, caseSensitive);
    addLexicon(goldJson, lower, caseSensitive);
    if (lower.empty())
        throw std::invalid_argument("the lexicon has no lower-case words");
    return Json { { "lower", lower }, { "caseSensitive", caseSensitive } }.dump();
}

std::string builtInLexicon()
{
    // Unstressed forms, in the synthesis vocabulary's symbols.
    static const std::array<std::pair<const char*, const char*>, 24> words { {
        { "a", "ɐ" },
        { "an", "ən" },
        { "the", "ðə" },
        { "of", "əv" },
        { "to", "tə" },
        { "and", "ænd" },
        { "or", "ɔɹ" },
        { "for", "fɔɹ" },
        { "in", "ɪn" },
        { "on", "ɑn" },
        { "at", "æt" },
        { "is", "ɪz" },
        { "it", "ɪt" },
        { "as", "æz" },
        { "was", "wʌz" },
        { "with", "wɪð" },
        { "from", "fɹʌm" },
        { "by", "bI" },
        { "be", "bi" },
        { "that", "ðæt" },
        { "are", "ɑɹ" },
        { "but", "bʌt" },
        { "not", "nɑt" },
        { "you", "ju" },
    } };
    // Split into tokens like a converted lexicon: "the" becomes ["ð", "ə"].
    Json lower = Json::object();
    for (const auto& [word, phonemes] : words)
        lower[word] = phonemeTokens(phonemes);
    Json caseSensitive { { "I", phonemeTokens("I") } };
    return Json { { "lower", lower }, { "caseSensitive", caseSensitive } }.dump();
}

std::string convert(ConvertedFile::Conversion conversion, const std::vector<std::string>& inputs)
{
    using Conversion = ConvertedFile::Conversion;
    // Checked before the switch, whose cases index the inputs without looking at their number.
    const size_t needed = conversion == Conversion::pronunciationLexicon ? 2 : 1;
    if (inputs.size() != needed)
        throw std::invalid_argument(fmt::format("the conversion takes {} files, not {}", needed, inputs.size()));
    switch (conversion) {
    case Conversion::parakeetVocabulary: return parakeetVocabulary(inputs[0]);
    case Conversion::kokoroVocabulary: return kokoroVocabulary(inputs[0]);
    case Conversion::kokoroVoice: return kokoroVoice(inputs[0]);
    case Conversion::pronunciationLexicon: return pronunciationLexicon(inputs[0], inputs[1]);
    }
    // Reached only by a value outside the cases above, since each of them returns.
    throw std::invalid_argument("unknown conversion");
}

} // namespace platform::FileConversions
