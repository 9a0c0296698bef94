// The last pass: inline pronunciations, "[word](/phonemes/)", leave the text
// as their word and come out as overrides that name the word by its running
// index among the words of the result, as the chunker reads it.
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Orvanta/Synthesis/Text/TextWords.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessorPasses.h"
#include "Orvanta/Synthesis/TtsConstants.h"

namespace orvanta::TtsTextPreprocessorPasses {
namespace {

using Characters = std::vector<std::string_view>;

// The text the pass writes, with its words counted as the chunker will count
// them: by the same rule, and once input cleaning has taken the brackets,
// braces and parentheses out, so "doctor(s)" is the one word "doctors".
class Output {
public:
    explicit Output(size_t capacity) { m_text.reserve(capacity); }

    void append(std::string_view character)
    {
        if (!TtsConstants::isDelimiterCharacter(character)) {
            if (m_separateNextWord && m_words.inWord() && TextWords::continuesWord(character)) {
                m_text += ' ';
                m_words.add(" ");
            }
            m_separateNextWord = false;
            m_words.add(character);
        }
        m_text += character;
    }

    // A word character next would start a word of its own rather than
    // continue the one before: an inline pronunciation glued to a word
    // ("foo[bar](/b/)", "[bar](/b/)baz") names its own word alone.
    void separateNextWord() { m_separateNextWord = true; }

    int words() const { return m_words.words(); }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
    TextWords::Splitter m_words;
    bool m_separateNextWord = false;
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
    // Before the text between the parentheses is read: markup without a word
    // is passed over at once, however far its ")" lies.
    std::string word = TextCharacters::nfc(TextCharacters::trimmed(joined(characters, open + 1, close)));
    if (word.empty())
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
    return PhoneticSpan { std::move(word), raw, std::move(tokens), std::move(scalarTokens), parenthesis + 1 };
}

} // namespace

PhoneticReplacement processPhoneticReplacement(std::string_view text)
{
    if (text.find('[') == std::string_view::npos)
        return { std::string(text), {} };
    const Characters characters = TextCharacters::characters(text);
    CloseFinder closes(characters);
    Output output(text.size());
    std::vector<TtsPhoneticOverride> overrides;
    for (size_t index = 0; index < characters.size();) {
        auto span = characters[index] == "[" ? parsePhoneticSpan(characters, index, closes) : std::nullopt;
        if (!span) {
            output.append(characters[index]);
            ++index;
            continue;
        }
        const int wordsBefore = output.words();
        output.separateNextWord();
        for (std::string_view character : TextCharacters::characters(span->word))
            output.append(character);
        output.separateNextWord();
        // A word of punctuation alone names no word; its override would fall on the next.
        if (output.words() > wordsBefore)
            overrides.push_back({ wordsBefore, std::move(span->tokens), std::move(span->scalarTokens),
                std::move(span->raw), std::move(span->word) });
        index = span->nextIndex;
    }
    return { output.take(), std::move(overrides) };
}

} // namespace orvanta::TtsTextPreprocessorPasses
