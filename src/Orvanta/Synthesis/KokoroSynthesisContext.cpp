// What the synthesis stages share: the context bound to the running thread,
// model access through it, the lexicon and vocabulary, input cleaning and the
// check that every word can be pronounced.
#include <algorithm>
#include <memory>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/LexiconAssetManager.h"
#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/EspeakG2P.h"
#include "Orvanta/Synthesis/Text/LexiconCache.h"
#include "Orvanta/Synthesis/TtsConstants.h"
#include "Platform/Base/UnicodeText.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

// The scan stops after this many words outside the lexicon; the message names five.
constexpr size_t collectedWordLimit = 8;
constexpr size_t previewWordLimit = 5;

// Turns what the shared whitespace pattern matches into single spaces. If ICU reports a failure at
// either step, the text comes back unchanged rather than partly replaced.
std::string collapseWhitespace(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    // The matcher refers to input without copying it, so input has to be a named string that
    // outlives the matcher. The caller owns the matcher, hence the unique_ptr.
    std::unique_ptr<icu::RegexMatcher> matcher(TtsConstants::whitespacePattern().matcher(input, status));
    if (U_FAILURE(status))
        return text;
    std::string output;
    matcher->replaceAll(" ", status).toUTF8String(output);
    return U_SUCCESS(status) ? output : text;
}

// The word with curly apostrophes straightened and everything but letters,
// digits and the apostrophe dropped.
std::string lookupForm(std::string_view word)
{
    std::string result;
    for (int32_t offset = 0; offset < static_cast<int32_t>(word.size());) {
        const int32_t start = offset;
        UChar32 scalar = 0;
        // U8_NEXT moves offset past one code point and gives a negative scalar for ill-formed
        // bytes, which the test below drops. For example, "(don’t)," becomes "don't", and "3.5"
        // becomes "35".
        U8_NEXT(word.data(), offset, static_cast<int32_t>(word.size()), scalar);
        if (scalar == 0x2019 || scalar == 0x2018)
            scalar = '\'';
        if (scalar < 0 || !(u_isalpha(scalar) || u_isdigit(scalar) || scalar == '\''))
            continue;
        // The apostrophe is written out because copying the source bytes would bring a curly one
        // back. Letters and digits keep their original bytes.
        if (scalar == '\'')
            result += '\'';
        else
            result.append(word.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
    }
    return result;
}

// Splits at Unicode white space; runs of it and space at either end give no empty words.
// Ill-formed bytes are not white space, so they stay in their word.
std::vector<std::string> whitespaceSeparated(const std::string& text)
{
    std::vector<std::string> words;
    std::string current;
    for (int32_t offset = 0; offset < static_cast<int32_t>(text.size());) {
        const int32_t start = offset;
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, static_cast<int32_t>(text.size()), scalar);
        if (scalar >= 0 && u_isUWhiteSpace(scalar)) {
            if (!current.empty())
                words.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // word is collected.
            current.clear();
        } else {
            current.append(text, static_cast<size_t>(start), static_cast<size_t>(offset - start));
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

} // namespace

// Without a variant the cache loads both, so a synthesis with no preference can use either one.
void KokoroSynthesizer::loadModel(std::optional<Variant> variant, const std::stop_token& stop)
{
    KokoroModelCache& cache = boundModelCache();
    if (variant)
        cache.loadModelsIfNeeded(std::set<Variant> { *variant }, stop);
    else
        cache.loadModelsIfNeeded(std::nullopt, stop);
}

TtsModels::Model KokoroSynthesizer::model(Variant variant, const std::stop_token& stop)
{
    return boundModelCache().model(variant, stop);
}

void KokoroSynthesizer::ensureRequiredFiles(const std::stop_token& stop)
{
    const LexiconAssetManager* assets = Context::current().lexiconAssets;
    if (assets == nullptr)
        throw TTSError::processingFailed("KokoroSynthesizer requires lexicon assets context. Use TtSManager or "
                                         "withLexiconAssets(_:operation:).");
    assets->ensureLexiconCache(stop);
}

// Hands the vocabulary's tokens to the lexicon cache as the allowed phonemes. The vocabulary
// therefore has to be obtained before the lexicon is loaded.
void KokoroSynthesizer::loadSimplePhonemeDictionary(const std::stop_token& stop)
{
    const fs::path folder = TtsModels::getCacheDirectory() / TtsConstants::defaultModelsSubdirectory / "kokoro";
    const auto vocabulary = KokoroVocabulary::shared().getVocabulary(stop);
    PhonemeSet allowed;
    allowed.reserve(vocabulary->size());
    for (const auto& [token, id] : *vocabulary)
        allowed.insert(token);
    LexiconCache::shared().ensureLoaded(folder, allowed);
}

// Compares whole user-perceived characters, not code points, so a delimiter followed by a
// combining mark is tested together with that mark. If ICU cannot create the iterator, the text is
// returned as it was.
std::string KokoroSynthesizer::removeDelimiterCharacters(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return std::string(text);
    // The iterator works on this string in place, so unicode must stay alive and unchanged until
    // the loop ends.
    characters->setText(unicode);
    std::string result;
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        std::string character;
        unicode.tempSubStringBetween(start, end).toUTF8String(character);
        if (!TtsConstants::isDelimiterCharacter(character))
            result += character;
    }
    return result;
}

std::string KokoroSynthesizer::sanitizeInput(std::string_view text)
{
    const std::string trimmed = platform::trimmed(text);
    if (trimmed.empty())
        throw TTSError::processingFailed("Input text is empty");
    // Delimiters go first because removing one that has a space on each side leaves two spaces
    // side by side. Collapsing then makes them one, and the second trim removes any space left at
    // the ends. Text made up only of delimiters passes the first check and is caught by the next
    // one.
    std::string cleaned = platform::trimmed(collapseWhitespace(removeDelimiterCharacters(trimmed)));
    if (cleaned.empty())
        throw TTSError::processingFailed("Input text is empty after stripping parentheses");
    return cleaned;
}

// Words outside the lexicon are not an error in themselves: they only require the eSpeak resources
// to be available. If every word is found, those resources are never asked for. Without a loaded
// word lexicon, each word that has a lookup form counts as missing.
void KokoroSynthesizer::validateTextHasDictionaryCoverage(std::string_view text)
{
    const auto words = LexiconCache::shared().lexicons().word;
    std::vector<std::string> missing;
    for (const auto& piece : whitespaceSeparated(platform::lowercased(text))) {
        const std::string word = lookupForm(piece);
        if (word.empty() || (words && words->contains(word)))
            continue;
        missing.push_back(word);
        if (missing.size() == collectedWordLimit)
            break;
    }
    if (missing.empty())
        return;
    // Repeats count towards the limit of eight, but the set merges and sorts them. Eight uses of
    // one unknown word therefore end the scan and give a message that names a single word.
    const std::set<std::string> distinct(missing.begin(), missing.end());
    std::vector<std::string> preview(distinct.begin(), distinct.end());
    preview.resize(std::min(preview.size(), previewWordLimit));
    try {
        EspeakG2P::ensureResourcesAvailable();
    } catch (const std::exception& failure) {
        throw TTSError::processingFailed(fmt::format("G2P (eSpeak NG) unavailable but required for OOV words ({}): {}",
            fmt::join(preview, ", "), failure.what()));
    }
}

// Adds up what can be read instead of failing: a folder that cannot be opened gives 0, and an
// entry whose type or size cannot be read is skipped.
std::uintmax_t KokoroSynthesizer::directorySize(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator items(folder, error);
    if (error)
        return 0;
    // The increment that takes an error code does not throw. An error while advancing ends the
    // walk, and the total so far is returned.
    for (auto end = fs::recursive_directory_iterator(); items != end; items.increment(error)) {
        if (error)
            break;
        std::error_code itemError;
        if (items->is_directory(itemError) || itemError)
            continue;
        const auto size = items->file_size(itemError);
        if (!itemError)
            total += size;
    }
    return total;
}

} // namespace orvanta
