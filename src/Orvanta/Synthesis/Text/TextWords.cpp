/*
 * Sorts grapheme clusters into words, punctuation and white space with a small state machine whose
 * state is whether a word is open. Both split and edgesOf feed a new Splitter from the start of
 * the text, in order, because a character's role depends on those before it.
 */
#include "Orvanta/Synthesis/Text/TextWords.h"

#include <set>

#include "Orvanta/Synthesis/Text/TextCharacters.h"

namespace orvanta::TextWords {

bool isApostrophe(std::string_view character)
{
    if (character.size() == 1)
        return character[0] == '\'';
    static const std::set<std::string_view> apostrophes { "\u2019", "\u02BC", "\u201B", "\u2035", "\u2032" };
    return apostrophes.contains(character);
}

bool isWordCharacter(std::string_view character)
{
    return TextCharacters::isLetter(character) || TextCharacters::isNumber(character) || isApostrophe(character)
        || TextCharacters::isEmoji(character);
}

bool continuesWord(std::string_view character)
{
    // Marks standing alone, as after a line break, belong to the word before.
    return isWordCharacter(character) || TextCharacters::isCombiningMarks(character);
}

Splitter::Role Splitter::roleOf(std::string_view character) const
{
    // White space is tested first. A combining mark with no word open falls through to
    // punctuation.
    if (TextCharacters::isWhiteSpace(character))
        return Role::space;
    if (m_inWord && continuesWord(character))
        return Role::continuesWord;
    return isWordCharacter(character) ? Role::startsWord : Role::punctuation;
}

Splitter::Role Splitter::add(std::string_view character)
{
    const Role role = roleOf(character);
    m_inWord = role == Role::startsWord || role == Role::continuesWord;
    m_words += role == Role::startsWord ? 1 : 0;
    return role;
}

// For example, "Hi, you" gives a word at 0 of length 2, punctuation at 2 of length 1 and a word at
// 4 of length 3, in bytes.
std::vector<Piece> split(std::string_view text)
{
    std::vector<Piece> pieces;
    Splitter splitter;
    const char* start = text.data();
    for (std::string_view character : TextCharacters::characters(text)) {
        const auto offset = static_cast<std::size_t>(character.data() - start);
        switch (splitter.add(character)) {
        case Splitter::Role::startsWord: pieces.push_back({ offset, character.size(), true }); break;
        // This role occurs only while a word is open, so the last piece is that word and ends
        // where this character begins.
        case Splitter::Role::continuesWord: pieces.back().length += character.size(); break;
        case Splitter::Role::punctuation: pieces.push_back({ offset, character.size(), false }); break;
        case Splitter::Role::space: break;
        }
    }
    return pieces;
}

Edges edgesOf(std::string_view text)
{
    Edges edges;
    Splitter splitter;
    for (std::string_view character : TextCharacters::characters(text)) {
        // True for the first character alone. The splitter cannot answer this, as it starts
        // outside a word and would report a start.
        if (character.data() == text.data())
            edges.continuesWordBefore = continuesWord(character);
        splitter.add(character);
    }
    edges.endsInWord = splitter.inWord();
    return edges;
}

} // namespace orvanta::TextWords
