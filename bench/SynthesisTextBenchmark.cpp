// tessivar-bench synthesis-text TEXT_FILE [LEXICON_FOLDER]: preprocesses and
// chunks a text for the 15 s model, once the vocabulary and the lexicon are
// loaded, and the same text ten times over. LEXICON_FOLDER holds us_gold.json
// and us_silver.json (by default the tests' copy that scripts/setup fetches);
// the vocabulary is the synthesiser's own. 10,000 words should take under a
// second, and ten times the text at most eleven times as long.
#include "bench/SynthesisTextBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Orvanta/Synthesis/Text/KokoroChunker.h"
#include "Orvanta/Synthesis/Text/KokoroVocabulary.h"
#include "Orvanta/Synthesis/Text/LexiconCache.h"
#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"
#include "Platform/Base/Files.h"
#include "Platform/Inference/FileConversions.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 3;
constexpr int repeats = 10;
// The 15 s model's input.
constexpr int targetTokens = 242;

struct Resources {
    orvanta::LexiconCache::Lexicons lexicons;
    orvanta::PhonemeSet allowed;
};

fs::path defaultLexiconFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path root = cache != nullptr ? fs::path(cache) : fs::path(home != nullptr ? home : "/") / ".cache";
    return root / "tessivar" / "fixtures" / "misaki";
}

Resources loadResources(const fs::path& lexiconFolder, const fs::path& work)
{
    Resources resources;
    for (const auto& [symbol, id] : *orvanta::KokoroVocabulary::shared().getVocabulary())
        resources.allowed.insert(symbol);
    platform::writeFileAtomically(work / "us_lexicon_cache.json",
        platform::FileConversions::pronunciationLexicon(
            platform::readFile(lexiconFolder / "us_gold.json"), platform::readFile(lexiconFolder / "us_silver.json")));
    static orvanta::LexiconCache cache;
    cache.ensureLoaded(work, resources.allowed);
    resources.lexicons = cache.lexicons();
    return resources;
}

size_t wordCount(const std::string& text)
{
    size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        count += !space && !inWord ? 1 : 0;
        inWord = !space;
    }
    return count;
}

// The median seconds of a round, and the chunks of the last.
std::pair<double, size_t> measure(const std::string& text, const Resources& resources)
{
    std::vector<double> times;
    size_t chunks = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const auto prepared = orvanta::TtsTextPreprocessor::preprocessDetailed(text);
        chunks = orvanta::KokoroChunker::chunk(prepared.text, *resources.lexicons.word,
            *resources.lexicons.caseSensitive, targetTokens, false, resources.allowed, prepared.phoneticOverrides)
                     .size();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], chunks };
}

} // namespace

int runSynthesisTextBenchmark(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: tessivar-bench synthesis-text TEXT_FILE [LEXICON_FOLDER]\n");
        return 2;
    }
    char pattern[] = "/tmp/tessivar-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    try {
        const std::string text = platform::readFile(argv[0]);
        const Resources resources = loadResources(argc >= 2 ? fs::path(argv[1]) : defaultLexiconFolder(), pattern);
        std::string longText;
        for (int repeat = 0; repeat < repeats; ++repeat)
            longText += text + "\n";
        const auto [seconds, chunks] = measure(text, resources);
        const auto [longSeconds, longChunks] = measure(longText, resources);
        fs::remove_all(pattern);
        std::printf("{\"benchmark\": \"synthesis-text\", \"words\": %zu, \"seconds\": %.4f, \"chunks\": %zu, "
                    "\"wordsTenTimes\": %zu, \"secondsTenTimes\": %.4f, \"chunksTenTimes\": %zu, \"ratio\": %.2f}\n",
            wordCount(text), seconds, chunks, wordCount(longText), longSeconds, longChunks, longSeconds / seconds);
        return 0;
    } catch (const std::exception& error) {
        fs::remove_all(pattern);
        std::fprintf(stderr, "synthesis-text: %s\n", error.what());
        return 1;
    }
}

} // namespace bench
