/*
 * Builds test data for the text side from a fixed symbol list, from word pairs given by the caller
 * and from JSON files in the fixture folder. Results are returned by value, so a test may change
 * its copy without affecting another.
 */
#include "SynthesisTextFixtures.h"

#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/FileConversions.h"

namespace testing_support {

orvanta::PhonemeSet englishPhonemes()
{
    orvanta::PhonemeSet symbols;
    for (const char* symbol :
        { " ", ",", ".", "!", "?", ";", ":", "\u2014", "\u2026", "\"", "(", ")", "\u201C", "\u201D", "A", "I", "O", "W",
            "Y", "T", "\u00E6", "\u00F0", "\u014B", "\u0250", "\u0251", "\u0254", "\u0259", "\u025A", "\u025B",
            "\u025C", "\u0261", "\u026A", "\u0279", "\u027E", "\u0283", "\u028A", "\u028C", "\u0292", "\u0294",
            "\u02A4", "\u02A7", "\u03B8", "\u02C8", "\u02CC", "\u02D0", "\u1D4A", "\u1D7B" })
        symbols.insert(symbol);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // The list above holds the IPA letter U+0261 instead, which is a different scalar from the
        // Latin "g".
        if (letter != 'g')
            symbols.insert(std::string(1, letter));
    }
    return symbols;
}

orvanta::PhonemeLexicon lexiconOf(std::initializer_list<std::pair<const char*, const char*>> words)
{
    orvanta::PhonemeLexicon lexicon;
    for (const auto& [word, phonemes] : words) {
        // A word listed twice gets the tokens of both entries in one list, as the second lookup
        // finds the first entry.
        auto& tokens = lexicon[word];
        for (char32_t scalar : orvanta::TextCharacters::scalars(phonemes))
            tokens.push_back(orvanta::TextCharacters::utf8(scalar));
    }
    return lexicon;
}

std::optional<std::string> publishedLexiconFile()
{
    const std::filesystem::path folder = std::filesystem::path(TESSIVAR_TEST_FIXTURES) / "misaki";
    // With an error code, exists() returns false instead of throwing, so a folder that cannot be
    // read counts as absent. Both files are required because the conversion takes both.
    std::error_code error;
    if (!std::filesystem::exists(folder / "us_gold.json", error)
        || !std::filesystem::exists(folder / "us_silver.json", error))
        return std::nullopt;
    return platform::FileConversions::pronunciationLexicon(
        platform::readFile(folder / "us_gold.json"), platform::readFile(folder / "us_silver.json"));
}

} // namespace testing_support
