// The last pass: inline pronunciations, "[word](/phonemes/)", leave the text
// as their word and come out as overrides that name the word by its running
// index among the words of the result.
#include <set>

#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessorPasses.h"

namespace orvanta::TtsTextPreprocessorPasses {
namespace {

using Characters = std::vector<std::string_view>;

// Counts the words of the output as its characters go by.
class WordAccumulator {
public:
    static bool isEmoji(std::string_view character) { return TextCharacters::isEmoji(character); }

    int wordIndex() const { return m_wordIndex; }

    // A markup's word starts a word of its own.
    void endWord()
    {
        if (m_inWord)
            ++m_wordIndex;
        m_inWord = false;
    }

    void classify(std::string_view character)
    {
        if (isWordCharacter(character))
            m_inWord = true;
        else if (m_inWord && TextCharacters::isCombiningMarks(character))
            return;
        else
            endWord();
    }

private:
    static bool isWordCharacter(std::string_view character)
    {
        static const std::set<std::string_view> apostrophes { "'", "\u2019", "\u02BC", "\u201B", "\u2035", "\u2032" };
        return TextCharacters::isLetter(character) || TextCharacters::isNumber(character)
            || apostrophes.contains(character) || isEmoji(character);
    }

    int m_wordIndex = 0;
    bool m_inWord = false;
};

bool isTrimmableCharacter(std::string_view character)
{
    return TextCharacters::isTrimmable(TextCharacters::firstScalar(character));
}

// Where the first ")" at or after a position is, and the last character
// before it that is not white space. Markup is tried at every "[", so the
// answers are kept: a text of many unclosed markups stays linear.
class CloseFinder {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    explicit CloseFinder(const Characters& characters)
        : m_characters(characters)
    {
    }

    size_t firstFrom(size_t position)
    {
        if (position < m_searchedFrom || (m_found != npos && m_found < position)) {
            m_found = npos;
            for (size_t index = position; index < m_characters.size() && m_found == npos; ++index) {
                if (m_characters[index] == ")")
                    m_found = index;
            }
            m_searchedFrom = position;
            m_lastContent = npos;
        }
        return m_found;
    }

    // The last non-space character before the ")" that firstFrom found, or npos.
    size_t lastContentBeforeClose()
    {
        if (m_lastContent == npos && m_found != npos) {
            m_lastContent = m_found;
            while (m_lastContent > 0 && isTrimmableCharacter(m_characters[m_lastContent - 1]))
                --m_lastContent;
            m_lastContent = m_lastContent == 0 ? npos : m_lastContent - 1;
        }
        return m_lastContent;
    }

private:
    const Characters& m_characters;
    size_t m_searchedFrom = npos;
    size_t m_found = npos;
    size_t m_lastContent = npos;
};

struct PhoneticSpan {
    std::string word;
    std::string raw;
    std::vector<std::string> tokens;
    std::vector<std::string> scalarTokens;
    size_t nextIndex;
};

std::string joined(const Characters& characters, size_t start, size_t end)
{
    std::string text;
    for (size_t index = start; index < end; ++index)
        text += characters[index];
    return text;
}

std::pair<std::vector<std::string>, std::vector<std::string>> tokenizePhonemeString(std::string_view phonemes)
{
    const std::string_view trimmedPhonemes = TextCharacters::trimmed(phonemes);
    std::vector<std::string> tokens;
    std::vector<std::string> scalarTokens;
    std::string piece;
    for (char32_t scalar : TextCharacters::scalars(trimmedPhonemes)) {
        const std::string character = TextCharacters::utf8(scalar);
        scalarTokens.push_back(character);
        if (!TextCharacters::isWhiteSpace(character)) {
            piece += character;
        } else if (!piece.empty()) {
            tokens.push_back(std::move(piece));
            piece.clear();
        }
    }
    if (!piece.empty())
        tokens.push_back(std::move(piece));
    if (tokens.size() < 2 && !trimmedPhonemes.empty())
        tokens = { std::string(trimmedPhonemes) };
    return { std::move(tokens), std::move(scalarTokens) };
}

std::optional<PhoneticSpan> parsePhoneticSpan(const Characters& characters, size_t open, CloseFinder& closes)
{
    size_t close = open + 1;
    while (close < characters.size() && characters[close] != "]") {
        if (characters[close] == "[")
            return std::nullopt;
        ++close;
    }
    if (close + 2 >= characters.size() || characters[close + 1] != "(")
        return std::nullopt;
    const size_t parenthesis = closes.firstFrom(close + 2);
    if (parenthesis == CloseFinder::npos)
        return std::nullopt;
    // Cheap checks first: the parenthesised part must open and close with "/".
    size_t first = close + 2;
    while (first < parenthesis && isTrimmableCharacter(characters[first]))
        ++first;
    const size_t last = closes.lastContentBeforeClose();
    if (first == parenthesis || characters[first] != "/" || last == CloseFinder::npos || last < first
        || characters[last] != "/")
        return std::nullopt;
    const std::string inner(TextCharacters::trimmed(joined(characters, close + 2, parenthesis)));
    const auto innerCharacters = TextCharacters::characters(inner);
    if (innerCharacters.empty() || innerCharacters.front() != "/" || innerCharacters.back() != "/"
        || innerCharacters.size() < 2)
        return std::nullopt;
    const std::string raw(TextCharacters::trimmed(joined(innerCharacters, 1, innerCharacters.size() - 1)));
    if (raw.empty())
        return std::nullopt;
    auto [tokens, scalarTokens] = tokenizePhonemeString(raw);
    if (tokens.empty() && scalarTokens.empty())
        return std::nullopt;
    return PhoneticSpan { joined(characters, open + 1, close), raw, std::move(tokens), std::move(scalarTokens),
        parenthesis + 1 };
}

} // namespace

PhoneticReplacement processPhoneticReplacement(std::string_view text)
{
    if (text.find('[') == std::string_view::npos)
        return { std::string(text), {} };
    const Characters characters = TextCharacters::characters(text);
    CloseFinder closes(characters);
    WordAccumulator words;
    PhoneticReplacement result;
    result.text.reserve(text.size());
    for (size_t index = 0; index < characters.size();) {
        if (characters[index] == "[") {
            auto span = parsePhoneticSpan(characters, index, closes);
            std::string word = span ? TextCharacters::nfc(TextCharacters::trimmed(span->word)) : std::string();
            if (!word.empty()) {
                words.endWord();
                result.overrides.push_back({ words.wordIndex(), std::move(span->tokens), std::move(span->scalarTokens),
                    std::move(span->raw), word });
                for (std::string_view character : TextCharacters::characters(word)) {
                    words.classify(character);
                    result.text += character;
                }
                index = span->nextIndex;
                continue;
            }
        }
        words.classify(characters[index]);
        result.text += characters[index];
        ++index;
    }
    return result;
}

} // namespace orvanta::TtsTextPreprocessorPasses
