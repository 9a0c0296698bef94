/*
 * Reads a JSON file of word pronunciations into two maps and hands them out as shared snapshots.
 * ensureLoaded has to succeed before lexicons and metrics have anything to show; until then they
 * work on empty maps. loadFromCache fills local maps first and swaps the shared pointers
 * afterwards, so a reader's earlier snapshot stays intact through a reload. The one mutex guards
 * both pointers and the loaded flag.
 */
#include "Orvanta/Synthesis/Text/LexiconCache.h"

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

#include "Orvanta/Synthesis/TTSError.h"
#include "Orvanta/Synthesis/Text/TextCharacters.h"
#include "Platform/Base/Files.h"

namespace orvanta {
namespace fs = std::filesystem;
namespace {

using Json = nlohmann::json;

constexpr const char* fileName = "us_lexicon_cache.json";

// One member of the file: word -> array of token strings, tokens the
// vocabulary lacks dropped. Throws std::invalid_argument for another shape.
PhonemeLexicon readLexicon(const Json& file, const char* member, const PhonemeSet& allowed)
{
    const auto found = file.find(member);
    if (found == file.end() || !found->is_object())
        throw std::invalid_argument(std::string("the member \"") + member + "\" is missing or not an object");
    PhonemeLexicon lexicon;
    lexicon.reserve(found->size());
    for (const auto& [word, tokens] : found->items()) {
        if (!tokens.is_array())
            throw std::invalid_argument("the phonemes of \"" + word + "\" are not an array");
        // A word whose tokens are all dropped still gets an entry, with an empty list, so finding
        // a word does not promise any tokens.
        std::vector<std::string> kept;
        kept.reserve(tokens.size());
        for (const auto& token : tokens) {
            if (!token.is_string())
                throw std::invalid_argument("a phoneme of \"" + word + "\" is not a string");
            if (allowed.contains(token.get_ref<const std::string&>()))
                kept.push_back(token.get<std::string>());
        }
        // Two spellings with the same normal form share one key and the later one wins: "e" plus
        // U+0301 sorts before U+00E9 in the JSON object, so the entry written with U+00E9 stays.
        lexicon[TextCharacters::nfc(word)] = std::move(kept);
    }
    return lexicon;
}

// Code units, not bytes or characters: a symbol beyond U+FFFF counts as 2.
int64_t utf16Length(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(text).length();
}

// Adds to the totals already in metrics, so it can be called once per map. "cat" with the tokens
// "k", "æ", "t" adds 1 entry, 3 tokens and 3 + 3 = 6 characters.
void addMetrics(const PhonemeLexicon* lexicon, LexiconCache::Metrics& metrics)
{
    if (lexicon == nullptr)
        return;
    for (const auto& [word, tokens] : *lexicon) {
        metrics.entryCount += 1;
        metrics.phonemeTokenCount += static_cast<int64_t>(tokens.size());
        metrics.characterCount += utf16Length(word);
        for (const auto& token : tokens)
            metrics.characterCount += utf16Length(token);
    }
}

} // namespace

LexiconCache& LexiconCache::shared()
{
    static LexiconCache instance;
    return instance;
}

// Starting with empty maps keeps both pointers non-null, so holders of a snapshot can dereference
// them even before a load.
LexiconCache::LexiconCache()
    : m_logger("KokoroSynthesizer")
    , m_wordToPhonemes(std::make_shared<const PhonemeLexicon>())
    , m_caseSensitiveWordToPhonemes(std::make_shared<const PhonemeLexicon>())
{
}

// allowedTokens counts only in a call that really loads; once the early return applies, the maps
// keep the filter of the load that made them.
void LexiconCache::ensureLoaded(const fs::path& kokoroDirectory, const PhonemeSet& allowedTokens)
{
    std::lock_guard lock(m_mutex);
    if (m_isLoaded && !m_caseSensitiveWordToPhonemes->empty())
        return;
    if (!loadFromCache(kokoroDirectory / fileName, allowedTokens))
        throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
}

// Call with m_mutex held. False means nothing was loaded, and ensureLoaded turns it into the
// exception.
bool LexiconCache::loadFromCache(const fs::path& file, const PhonemeSet& allowedTokens)
{
    std::error_code missing;
    if (!fs::exists(file, missing))
        return false;
    PhonemeLexicon lower;
    PhonemeLexicon caseSensitive;
    try {
        const Json json = Json::parse(platform::readFile(file));
        if (!json.is_object())
            throw std::invalid_argument("the lexicon is not a JSON object");
        lower = readLexicon(json, "lower", allowedTokens);
        caseSensitive = readLexicon(json, "caseSensitive", allowedTokens);
    } catch (const std::exception& error) {
        m_logger.warning(std::string("Failed to load lexicon cache: ") + error.what());
        // Unreadable or misshapen content also discards what an earlier load left, whereas a
        // missing file or an empty lower-case map leaves the held maps alone.
        m_wordToPhonemes = std::make_shared<const PhonemeLexicon>();
        m_caseSensitiveWordToPhonemes = std::make_shared<const PhonemeLexicon>();
        m_isLoaded = false;
        return false;
    }
    if (lower.empty())
        return false;
    // Taken before the move below, which leaves lower without its entries. The logged number
    // covers the lower-case map only.
    const size_t count = lower.size();
    m_wordToPhonemes = std::make_shared<const PhonemeLexicon>(std::move(lower));
    m_caseSensitiveWordToPhonemes = std::make_shared<const PhonemeLexicon>(std::move(caseSensitive));
    m_isLoaded = true;
    m_logger.info("Loaded lexicon cache: " + std::to_string(count) + " entries");
    return true;
}

// Walks every word and token under the lock, so its cost grows with the lexicon and a load waits
// for it.
LexiconCache::Metrics LexiconCache::metrics() const
{
    std::lock_guard lock(m_mutex);
    Metrics metrics;
    addMetrics(m_wordToPhonemes.get(), metrics);
    addMetrics(m_caseSensitiveWordToPhonemes.get(), metrics);
    return metrics;
}

LexiconCache::Lexicons LexiconCache::lexicons() const
{
    std::lock_guard lock(m_mutex);
    // Both pointers are copied under one lock, so the pair comes from the same load.
    return { m_wordToPhonemes, m_caseSensitiveWordToPhonemes };
}

} // namespace orvanta
