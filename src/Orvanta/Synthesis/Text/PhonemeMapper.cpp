/*
 * Rewrites a list of IPA pieces as tokens from a given set, in one pass from left to right.
 * mapIPAPieces first splits the pieces that cannot be placed whole and then hands the flat list to
 * mapIPA, which does the matching. The only shared state is a constant table, and each token it
 * proposes is checked against the set before use.
 */
#include "Orvanta/Synthesis/Text/PhonemeMapper.h"

#include <string_view>
#include <unordered_map>

#include "Orvanta/Synthesis/Text/TextCharacters.h"

namespace orvanta::PhonemeMapper {
namespace {

// IPA symbols and pairs the vocabulary may spell differently, and the token
// that stands for each.
const std::unordered_map<std::string_view, std::string_view>& ipaTable()
{
    // Matching is on the exact text, so a row of several symbols applies to one piece that holds
    // them all or to two neighbours that join to it. The views point at string literals, which
    // live as long as the program.
    static const std::unordered_map<std::string_view, std::string_view> table {
        { "t\u0361\u0283", "\u02A7" },
        { "t\u0283", "\u02A7" },
        { "d\u0361\u0292", "\u02A4" },
        { "d\u0292", "\u02A4" },
        { "\u0283", "\u0283" },
        { "\u0292", "\u0292" },
        { "\u03B8", "\u03B8" },
        { "\u00F0", "\u00F0" },
        { "\u0279", "r" },
        { "\u027E", "t" },
        { "\u026B", "l" },
        { "\u014B", "\u014B" },
        { "\u00E6", "\u00E6" },
        { "\u0251", "\u0251" },
        { "\u0252", "\u0251" },
        { "\u028C", "\u028C" },
        { "\u026A", "\u026A" },
        { "i", "i" },
        { "\u028A", "\u028A" },
        { "u", "u" },
        { "\u0259", "\u0259" },
        { "\u025A", "\u025A" },
        { "\u025D", "\u025D" },
        { "\u025B", "\u025B" },
        { "e", "e" },
        { "o", "o" },
        { "\u0254", "\u0254" },
        { "e\u026A", "e" },
        { "o\u028A", "o" },
        { "a\u026A", "a" },
        { "a\u028A", "a" },
        { "\u0254\u026A", "\u0254" },
    };
    return table;
}

// The table's token for ipa, when the vocabulary knows it.
const std::string* tableToken(const std::string& ipa, const PhonemeSet& allowed)
{
    const auto& table = ipaTable();
    const auto mapped = table.find(ipa);
    if (mapped == table.end())
        return nullptr;
    const auto known = allowed.find(std::string(mapped->second));
    return known == allowed.end() ? nullptr : &*known;
}

std::vector<std::string> scalarPieces(const std::string& ipa)
{
    std::vector<std::string> pieces;
    for (char32_t scalar : TextCharacters::scalars(ipa))
        pieces.push_back(TextCharacters::utf8(scalar));
    return pieces;
}

void appendMapped(const std::vector<std::string>& ipa, const PhonemeSet& allowed, std::vector<std::string>& result)
{
    for (size_t index = 0; index < ipa.size();) {
        const std::string& piece = ipa[index];
        // A piece the set knows is taken at once, without looking at its neighbour; pairs are
        // tried only for pieces it lacks.
        if (allowed.contains(piece)) {
            result.push_back(piece);
            ++index;
            continue;
        }
        if (index + 1 < ipa.size()) {
            const std::string pair = piece + ipa[index + 1];
            if (allowed.contains(pair)) {
                result.push_back(pair);
                index += 2;
                continue;
            }
            if (const std::string* token = tableToken(pair, allowed)) {
                result.push_back(*token);
                index += 2;
                continue;
            }
        }
        if (const std::string* token = tableToken(piece, allowed))
            result.push_back(*token);
        // Reached with or without a token, so an unknown piece is dropped and the loop still moves
        // on.
        ++index;
    }
}

} // namespace

// A piece is kept whole if the set or the table can place it. Split and whole pieces end up in one
// flat list, so a pair may also form across the border of two pieces.
std::vector<std::string> mapIPAPieces(const std::vector<std::string>& pieces, const PhonemeSet& allowed)
{
    std::vector<std::string> ipa;
    for (const auto& piece : pieces) {
        if (allowed.contains(piece) || tableToken(piece, allowed) != nullptr) {
            ipa.push_back(piece);
        } else {
            // A whole IPA word (espeak-ng answers "mp3" in two) is spoken
            // symbol by symbol rather than lost.
            auto scalars = scalarPieces(piece);
            ipa.insert(ipa.end(), scalars.begin(), scalars.end());
        }
    }
    return mapIPA(ipa, allowed);
}

std::vector<std::string> mapIPA(const std::vector<std::string>& ipa, const PhonemeSet& allowed)
{
    std::vector<std::string> result;
    // With no vocabulary no token could be placed, so the walk is skipped.
    if (allowed.empty())
        return result;
    appendMapped(ipa, allowed, result);
    return result;
}

} // namespace orvanta::PhonemeMapper
